/*
 * Lets the player pick one of two endings by touching its picture, then starts the one picked.
 * Open pushes the screen and hands it both callbacks; Initialization has the title wait for the
 * explaining popup to be confirmed. A touch goes through Select, which plays an animation whose
 * end calls EndCallback and pops the screen. The callback itself runs in DisposeObject, after the
 * screen is torn down.
 */
#include "story/UIEndingSelector.h"

#include "core/Constants.h"
#include "core/GameManager.h"
#include "core/UIBasePopup.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/render/Texture.h"
#include "engine/ui/Animation.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UITexture.h"

NM_REGISTER_COMPONENT(UIEndingSelector);

namespace {
constexpr int kTEXT_HOW_TO_CHOOSE = 51031;  // downloaded text table

template <class T>
Ref<T> At(Node* root, std::string_view path) {
    // A missing node or component gives an empty Ref, which the users of these members check for.
    Node* n = root->Find(path);
    return Ref<T>(n ? n->GetComponent<T>() : nullptr);
}

// The panel clips to its picture's rectangle (the engine's panels clip to rectangles).
void ClipToPicture(UIPanel* panel, const UITexture* picture) {
    if (!panel || !picture) return;
    panel->clipping = true;
    panel->clipSize = {picture->width, picture->height};
    // The picture is a child of the panel, so its local position is already in the panel's own
    // coordinates.
    panel->clipOffset = {picture->GetNode()->localPosition.x, picture->GetNode()->localPosition.y};
}
}  // namespace

void UIEndingSelector::Open(std::function<void()> trueEnding, std::function<void()> happyEnding) {
    GameManager* gm = GameManager::Instance();
    gm->Push<UIEndingSelector>(Constants::kPREFAB_UI_ENDING_SELECTOR);
    UIEndingSelector* selector = gm->GetObject<UIEndingSelector>();
    if (!selector) {
        // Without a screen nobody could choose, and the story would stand still if neither
        // callback ran.
        if (happyEnding) happyEnding();
        return;
    }
    selector->OnTrueEnding(std::move(trueEnding));
    selector->OnHappyEnding(std::move(happyEnding));
}

void UIEndingSelector::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    Node* n = GetNode();
    m_TrueEndingMaskPanel = At<UIPanel>(n, "Root/True");
    m_TextureOfTrue = At<UITexture>(n, "Root/True/Picture");
    m_HappyEndingMaskPanel = At<UIPanel>(n, "Root/Happy");
    m_TextureOfHappy = At<UITexture>(n, "Root/Happy/Picture");
    m_RootOfTitle = Ref<Node>(n->Find("Root/Title"));
    m_Animation = Ref<Animation>(n->GetComponent<Animation>());
    AddHandler("OnTouchTrue", [this] { OnTouchTrue(); });
    AddHandler("OnTouchHappy", [this] { OnTouchHappy(); });
    AddHandler("EndCallback", [this] { EndCallback(); });
    m_bTrueEnding = m_bSelected = false;
    if (Node* title = m_RootOfTitle.Get()) title->SetActive(false);
    ClipToPicture(m_TrueEndingMaskPanel.Get(), m_TextureOfTrue.Get());
    ClipToPicture(m_HappyEndingMaskPanel.Get(), m_TextureOfHappy.Get());

    Ref<Node> title = m_RootOfTitle;
    // Captures the title's Ref by value and not this, and tests it when the popup is confirmed, so
    // the call does not depend on the screen object.
    auto showTitle = [title] {
        if (Node* t = title.Get()) t->SetActive(true);
    };
    UIBasePopup* popup = GameManager::Instance()->GetObject<UIBasePopup>();
    if (!popup) {
        showTitle();
        return;
    }
    popup->UpdateUI(kTEXT_HOW_TO_CHOOSE, true);
    popup->UpdateConfirmButton(Constants::kTEXT_CONFIRM, false, showTitle);
}

bool UIEndingSelector::IsTitleShown() const {
    Node* t = m_RootOfTitle.Get();
    return t && t->ActiveSelf();
}

void UIEndingSelector::OnTouchTrue() { Select(true); }
void UIEndingSelector::OnTouchHappy() { Select(false); }

void UIEndingSelector::Select(bool trueEnding) {
    // Without this, a touch on the other picture during the animation would change m_bTrueEnding
    // and with it the callback that runs.
    if (m_bSelected) return;  // the first touch decides
    m_bSelected = true;
    m_bTrueEnding = trueEnding;
    if (trueEnding)
        if (Node* t = m_RootOfTitle.Get()) t->SetActive(false);
    Animation* a = m_Animation.Get();
    // If the animation cannot start, its end will not be reported either, so the screen is closed
    // at once.
    if (!a || !a->Play(EnumName(trueEnding ? kANI::SelectTrueEnding : kANI::SelectHappyEnding))) EndCallback();
}

void UIEndingSelector::EndCallback() { GameManager::Instance()->Pop<UIEndingSelector>(); }

void UIEndingSelector::DisposeObject() {
    // m_bTrueEnding is still false when nothing was touched, which leads to the happy callback.
    auto chosen = m_bTrueEnding ? std::move(m_TrueEndingCallback) : std::move(m_HappyEndingCallback);
    // Drops the callback not chosen along with whatever it captured, and a repeated disposal finds
    // nothing left to run.
    m_TrueEndingCallback = m_HappyEndingCallback = nullptr;
    ZpObject::DisposeObject();
    // Kept last and called from a local, so the callback may open other screens without relying on
    // this one's members.
    if (chosen) chosen();
}
