/*
 * Shows a title card that ignores touches for its first 0.8 seconds and passes control on when it
 * closes. UpdateUI stores the continuation and restarts the clock, Update advances the clock and
 * reveals the touch prompt, and OnBtn, also reached by the back key, closes the card and runs the
 * continuation.
 */
#include "story/UIBadEndCard.h"

#include "core/GameManager.h"
#include "core/UITweenAlpha.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/Animation.h"
#include "engine/ui/UILabel.h"

NM_REGISTER_COMPONENT(UIBadEndCard);

void UIBadEndCard::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    AddHandler("OnBtn", [this] { OnBtn(); });
    // A template's "type" key names the component, so the prompt's pulse is set here.
    if (Node* t = GetNode()->Find("Root/TouchText"))
        if (auto* tween = t->GetComponent<UITweenAlpha>()) tween->m_Type = UITweenAlpha::kTYPE::PingPong;
}

void UIBadEndCard::UpdateUI(const std::string& title, std::function<void()> next) {
    m_Next = std::move(next);
    m_fShown = 0;
    if (Node* l = GetNode()->Find("Root/LabelTitle"))
        if (auto* label = l->GetComponent<UILabel>()) label->SetText(title);
    // Hidden again on each showing; Update brings it back at the same kMIN_SHOW limit from which
    // OnBtn accepts a touch.
    if (Node* t = GetNode()->Find("Root/TouchText")) t->SetActive(false);
    Show();
    if (auto* a = GetNode()->GetComponent<Animation>()) a->Play("Enter");
}

void UIBadEndCard::Update(float dt) {
    m_fShown += dt;
    if (m_fShown >= kMIN_SHOW)
        if (Node* t = GetNode()->Find("Root/TouchText"); t && !t->ActiveSelf()) t->SetActive(true);
}

void UIBadEndCard::OnBtn() {
    if (m_fShown < kMIN_SHOW) return;  // a tap still coming from the last line
    // Taken into a local before Pop, so nothing of the card is needed afterwards and a second
    // touch finds no continuation to repeat.
    auto next = std::move(m_Next);
    m_Next = nullptr;
    GameManager::Instance()->Pop<UIBadEndCard>();
    if (next) next();
}

std::string UIBadEndCard::Title() const {
    Node* l = GetNode()->Find("Root/LabelTitle");
    auto* label = l ? l->GetComponent<UILabel>() : nullptr;
    return label ? label->GetText() : std::string();
}
