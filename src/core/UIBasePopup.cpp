/*
 * Fills one reusable message popup and routes its buttons to callbacks. A caller starts with
 * UpdateUI, which sets the message and shows the popup, and then sets the buttons; in the other
 * order, a popup already showing would lose those buttons again. Each button handler plays its
 * sound and goes through Press, which closes the popup before running the callback. The back key
 * takes the same route as a button.
 */
#include "core/UIBasePopup.h"

#include "core/SoundManager.h"
#include "core/TextManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"

NM_REGISTER_COMPONENT(UIBasePopup);

namespace {
// Gives null for a missing root, node or label component, so a template may leave parts out.
UILabel* LabelAt(Node* root, std::string_view path) {
    Node* n = root ? root->Find(path) : nullptr;
    return n ? n->GetComponent<UILabel>() : nullptr;
}
}  // namespace

void UIBasePopup::Initialization() {
    ZpLayer::Initialization();
    Node* n = GetNode();
    m_LabelOfMessage = Ref<UILabel>(LabelAt(n, "Root/LabelMessage"));
    m_RootOfYesNo = Ref<Node>(n->Find("Root/YesNo"));
    m_LabelOfYes = Ref<UILabel>(LabelAt(n, "Root/YesNo/BtnYes/Label"));
    m_LabelOfNo = Ref<UILabel>(LabelAt(n, "Root/YesNo/BtnNo/Label"));
    m_RootOfConfirm = Ref<Node>(n->Find("Root/BtnConfirm"));
    m_LabelOfConfirm = Ref<UILabel>(LabelAt(n, "Root/BtnConfirm/Label"));
    m_RootOfPrice = Ref<Node>(n->Find("Root/Price"));
    AddHandler("OnBtnYes", [this] { OnBtnYes(); });
    AddHandler("OnBtnNo", [this] { OnBtnNo(); });
    AddHandler("OnBtnConfirm", [this] { OnBtnConfirm(); });
    EscapeEvent = true;
    // Puts the new popup into its closed state. This has to follow the lookups above, since it
    // hides the button and price nodes through those references.
    DisposeObject();
}

// Closing resets the back-key setting and hides both button groups and the price, so the next fill
// starts with a bare message and turns on just what it needs.
void UIBasePopup::DisposeObject() {
    m_bIgnoreBackgroundTouch = false;
    if (Node* r = m_RootOfYesNo.Get()) r->SetActive(false);
    if (Node* r = m_RootOfConfirm.Get()) r->SetActive(false);
    if (Node* r = m_RootOfPrice.Get()) r->SetActive(false);
    ZpObject::DisposeObject();
    Hide();
}

void UIBasePopup::Show() {
    ZpLayer::Show();
    // UpdateUI calls Show on each fill, so the sound also plays when a message replaces one that
    // is still showing.
    SoundManager::Instance()->PlayEffect(kSOUND_EFFECT::Popup);
}

// Does nothing when the template has no price node. ShowPrice(12, 3) selects the sprite "ITEM_12"
// and writes "3"; the node stays active until DisposeObject hides it.
void UIBasePopup::ShowPrice(int itemCode, int qty) {
    Node* r = m_RootOfPrice.Get();
    if (!r) return;
    if (Node* i = r->Find("Icon"))
        if (auto* icon = i->GetComponent<UISprite>()) icon->spriteName = "ITEM_" + std::to_string(itemCode);
    if (UILabel* l = LabelAt(r, "Label")) l->SetText(std::to_string(qty));
    r->SetActive(true);
}

bool UIBasePopup::IsPriceShown() const {
    Node* r = m_RootOfPrice.Get();
    return r && r->ActiveSelf();
}

// The flag picks the table: true reads the bundle table, false the local one, which can be used
// before content is downloaded.
std::string UIBasePopup::GetText(int textCode, bool bundleText) const {
    TextManager* tm = TextManager::Instance();
    return bundleText ? tm->GetBundleText(textCode) : tm->GetLocalText(textCode);
}

void UIBasePopup::UpdateUI(const std::string& text) {
    // A message written over one that is showing starts a new fill: the earlier caller's
    // buttons and callbacks go, so no button answers for a question that is no longer asked.
    if (GetNode()->ActiveSelf()) {
        if (Node* r = m_RootOfYesNo.Get()) r->SetActive(false);
        if (Node* r = m_RootOfConfirm.Get()) r->SetActive(false);
        m_ActionOfConfirm = m_ActionOfYes = m_ActionOfNo = nullptr;
        m_bIgnoreBackgroundTouch = false;
    }
    if (UILabel* l = m_LabelOfMessage.Get()) l->SetText(text);
    Show();
}

void UIBasePopup::UpdateUI(int textCode, bool bundleText) { UpdateUI(GetText(textCode, bundleText)); }

void UIBasePopup::UpdateYesButton(int textCode, bool bundleText, std::function<void()> callback) {
    UpdateYesButton(GetText(textCode, bundleText), std::move(callback));
}

void UIBasePopup::UpdateYesButton(const std::string& text, std::function<void()> callback) {
    // Yes and No sit under one node, so setting either button activates the node for both. Callers
    // that want the pair set both labels.
    if (Node* r = m_RootOfYesNo.Get()) r->SetActive(true);
    if (UILabel* l = m_LabelOfYes.Get()) l->SetText(text);
    m_ActionOfYes = std::move(callback);
}

void UIBasePopup::UpdateNoButton(int textCode, bool bundleText, std::function<void()> callback) {
    UpdateNoButton(GetText(textCode, bundleText), std::move(callback));
}

void UIBasePopup::UpdateNoButton(const std::string& text, std::function<void()> callback) {
    if (Node* r = m_RootOfYesNo.Get()) r->SetActive(true);
    if (UILabel* l = m_LabelOfNo.Get()) l->SetText(text);
    m_ActionOfNo = std::move(callback);
}

// Activates its own node and leaves the yes/no node as it is. An empty callback is allowed: the
// button then just closes the popup.
void UIBasePopup::UpdateConfirmButton(int textCode, bool bundleText, std::function<void()> callback) {
    if (Node* r = m_RootOfConfirm.Get()) r->SetActive(true);
    if (UILabel* l = m_LabelOfConfirm.Get()) l->SetText(GetText(textCode, bundleText));
    m_ActionOfConfirm = std::move(callback);
}

void UIBasePopup::Press(std::function<void()>& action) {
    // The field is emptied before the call, so a callback that fills the popup again keeps
    // the callbacks it sets.
    auto run = std::move(action);
    action = nullptr;
    // Closing comes before the callback. A callback that opens the next message would otherwise
    // have its new popup hidden as soon as it returned.
    DisposeObject();
    if (run) run();
}

void UIBasePopup::OnBtnYes() {
    SoundManager::Instance()->PlayEffect(kSOUND_EFFECT::Confirm);
    Press(m_ActionOfYes);
}

void UIBasePopup::OnBtnNo() {
    SoundManager::Instance()->PlayEffect(kSOUND_EFFECT::Cancel);
    Press(m_ActionOfNo);
}

void UIBasePopup::OnBtnConfirm() {
    SoundManager::Instance()->PlayEffect(kSOUND_EFFECT::Confirm);
    Press(m_ActionOfConfirm);
}

bool UIBasePopup::IsConfirmShown() const {
    Node* r = m_RootOfConfirm.Get();
    return r && r->ActiveSelf();
}

bool UIBasePopup::IsYesNoShown() const {
    Node* r = m_RootOfYesNo.Get();
    return r && r->ActiveSelf();
}

// While the ignore flag is set, the back key does nothing. Otherwise it acts as the confirm button
// if that is showing, and as No in the other cases, with the same sound and callback as a press.
void UIBasePopup::OnEscapeEvent() {
    if (m_bIgnoreBackgroundTouch) return;
    if (IsConfirmShown()) OnBtnConfirm();
    else OnBtnNo();
}
