/*
 * Fills a title card from a story type, a number and a text code, then starts its animation.
 * Initialization must run first, as it finds the labels and registers the handler through which
 * the animation closes the card.
 */
#include "core/UIEntryPopup.h"

#include "core/GameManager.h"
#include "core/TextManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/Animation.h"
#include "engine/ui/UILabel.h"

NM_REGISTER_COMPONENT(UIEntryPopup);

namespace {
constexpr int kTYPE_PROLOGUE = 1, kTYPE_MAIN_STORY = 2, kTYPE_SIDE_STORY = 5;
constexpr int kTEXT_PROLOGUE = 670001, kTEXT_NO_NUMBER = 623100, kTEXT_TITLE = 670000, kTEXT_SIDE_TITLE = 670002;

// The node must not be null, but a missing child or label component gives an empty Ref, which
// UpdateUI skips.
Ref<UILabel> LabelAt(Node* n, std::string_view path) {
    Node* l = n->Find(path);
    return Ref<UILabel>(l ? l->GetComponent<UILabel>() : nullptr);
}
}  // namespace

void UIEntryPopup::Initialization() {
    ZpLayer::Initialization();
    m_LabelOfNo = LabelAt(GetNode(), "Root/LabelNo");
    m_LabelOfTitle = LabelAt(GetNode(), "Root/LabelTitle");
    m_LabelOfDesc = LabelAt(GetNode(), "Root/LabelDesc");
    AddHandler("EndCallback", [this] { EndCallback(); });
}

void UIEntryPopup::UpdateUI(int type, int scenNumber, int stringIndex) {
    TextManager* tm = TextManager::Instance();
    std::string number;
    // Type 2 with number 3 shows "3", type 1 shows text 670001, and a type such as 4 shows text
    // 623100 and ignores the number.
    if (type == kTYPE_PROLOGUE) number = tm->GetBundleText(kTEXT_PROLOGUE);
    else if (type == kTYPE_MAIN_STORY || type == kTYPE_SIDE_STORY) number = std::to_string(scenNumber);
    else number = tm->GetBundleText(kTEXT_NO_NUMBER);
    if (UILabel* l = m_LabelOfNo.Get()) l->SetText(number);
    if (UILabel* l = m_LabelOfTitle.Get()) l->SetText(tm->GetBundleText(type == kTYPE_SIDE_STORY ? kTEXT_SIDE_TITLE : kTEXT_TITLE));
    if (UILabel* l = m_LabelOfDesc.Get()) l->SetText(tm->GetBundleText(stringIndex));
    // Played last, so the labels already hold this episode's texts when the animation starts.
    if (auto* anim = GetNode()->GetComponent<Animation>()) anim->Play();
}

void UIEntryPopup::EndCallback() { GameManager::Instance()->Pop<UIEntryPopup>(); }
