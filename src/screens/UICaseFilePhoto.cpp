/*
 * Shows the photo chosen on the film strip with its name and comment, or a substitute text for
 * both while the cutscene is unseen. The strip calls UpdateUI on each new selection, and the back
 * key closes this layer and then the case file.
 */
#include "screens/UICaseFilePhoto.h"

#include "content/ResourceManager.h"
#include "core/GameManager.h"
#include "core/TextManager.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/render/Texture.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UITexture.h"
#include "screens/CaseFileText.h"
#include "screens/MailText.h"

NM_REGISTER_COMPONENT(UICaseFilePhoto);

void UICaseFilePhoto::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    Node* n = GetNode();
    if (Node* l = n->Find("Root/LabelName")) m_LabelOfName = Ref<UILabel>(l->GetComponent<UILabel>());
    if (Node* t = n->Find("Root/Frame/Texture")) m_Texture = Ref<UITexture>(t->GetComponent<UITexture>());
    if (Node* l = n->Find("Root/LabelComment")) m_LabelOfComment = Ref<UILabel>(l->GetComponent<UILabel>());
}

void UICaseFilePhoto::UpdateUI(const CUTSCENE_PHOTO_DATA& _data) {
    const TextManager* tm = TextManager::Instance();
    const bool seen = DataManager::Instance()->HasCutScene(_data.CUT_NAME);
    if (UITexture* t = m_Texture.Get()) {
        t->mainTexture = seen ? ResourceManager::Instance()->LoadBundle<::Texture>(kBUNDLE::CutScene, "Textures/CutScene/" + std::to_string(_data.CUT_NAME), ".png")
                              : nullptr;
        t->GetNode()->SetActive(seen);
    }
    std::string name = seen ? MailText::Format(tm->GetBundleText(622002), {std::to_string(_data.INDEX)}) : tm->GetBundleText(623200);
    // The comment number is CUT_NAME less 100: 103 gives 3 under the prefix "6221". Names below
    // 100 all pass -1 instead of various negative numbers.
    std::string comment = seen ? CaseFileText::BundleText("6221", _data.CUT_NAME >= 100 ? _data.CUT_NAME - 100 : -1, 2) : tm->GetBundleText(623200);
    if (UILabel* l = m_LabelOfName.Get()) l->SetText(name);
    if (UILabel* l = m_LabelOfComment.Get()) l->SetText(comment);
}

void UICaseFilePhoto::OnEscapeEvent() {
    // Copied first because Pop may dispose of this layer and its members with it; after that line
    // only the local is used.
    std::function<void()> close = m_CloseCaseFile;
    GameManager::Instance()->Pop<UICaseFilePhoto>();
    if (close) close();
}
