/*
 * Pushes a layer that shows one text line per achievement and a done-out-of-total count. Open
 * pushes it, asks GameManager for the instance and passes the list on; SetList then writes into
 * the two labels that Initialization looked up, skipping a label that was not found.
 */
#include "services/UIAchievementList.h"

#include "core/GameManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"

NM_REGISTER_COMPONENT(UIAchievementList);

void UIAchievementList::Open(const std::vector<PlatformAchievement>& list) {
    GameManager* gm = GameManager::Instance();
    gm->Push<UIAchievementList>(std::string(kPREFAB));
    if (UIAchievementList* layer = gm->GetObject<UIAchievementList>()) layer->SetList(list);
}

void UIAchievementList::Initialization() {
    ZpLayer::Initialization();
    Node* n = GetNode();
    if (Node* l = n->Find("Root/LabelList")) m_LabelOfList = Ref<UILabel>(l->GetComponent<UILabel>());
    if (Node* l = n->Find("Root/LabelCount")) m_LabelOfCount = Ref<UILabel>(l->GetComponent<UILabel>());
    AddHandler("OnBtnClose", [this] { OnBtnClose(); });
    EscapeEvent = true;
}

void UIAchievementList::SetList(const std::vector<PlatformAchievement>& list) {
    std::string text;
    size_t done = 0;
    for (const auto& a : list) {
        // With two completed entries out of five, the count label ends up as "2 / 5".
        done += a.completed;
        // The break goes in front of every entry but the first, so the text has no empty last
        // line.
        if (!text.empty()) text += "\n";
        text += a.id;
        text += a.completed ? "   [E9A23B]달성[-]" : "   [8C8FA8]미달성[-]";
    }
    if (UILabel* l = m_LabelOfList.Get()) l->SetText(text);
    if (UILabel* l = m_LabelOfCount.Get()) l->SetText(std::to_string(done) + " / " + std::to_string(list.size()));
}

void UIAchievementList::OnBtnClose() { GameManager::Instance()->Pop<UIAchievementList>(); }
