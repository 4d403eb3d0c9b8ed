/*
 * Fills the mailbox screen with one pooled row per mail and offers claiming or deleting in bulk.
 * UpdateMailList rebuilds m_List from DataManager's mailbox, and UpdateCount then derives the
 * counter, the empty marker and the state of both bulk buttons from those rows. The bulk handlers
 * also read the rows, so they act on what is listed and not on the mailbox itself. A bulk claim
 * goes through UIMailPopup, which sends Refresh back through GameManager once the claim is
 * answered.
 */
#include "screens/UIMail.h"

#include "core/ExtensionManager.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/TextManager.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UIWidget.h"
#include "net/NetworkManager.h"
#include "screens/MailText.h"
#include "screens/UIMailPopup.h"
#include "screens/UIMailSlot.h"

#include <cstdio>

NM_REGISTER_COMPONENT(UIMail);

void UIMail::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    Node* n = GetNode();
    m_RootOfPopup = Ref<Node>(n->Find("Root"));
    if (Node* s = n->Find("Root/ScrollView")) m_ScrollView = Ref<UIScrollView>(s->GetComponent<UIScrollView>());
    if (Node* g = n->Find("Root/ScrollView/Grid")) m_Grid = Ref<UIGrid>(g->GetComponent<UIGrid>());
    m_RootOfEmpty = Ref<Node>(n->Find("Root/Empty"));
    m_BtnObtainAll = Ref<Node>(n->Find("Root/BtnObtainAll"));
    m_BtnRemoveAll = Ref<Node>(n->Find("Root/BtnRemoveAll"));
    if (Node* l = n->Find("Root/LabelCount")) m_LabelOfCount = Ref<UILabel>(l->GetComponent<UILabel>());
    AddHandler("OnBtnObtainAll", [this] { OnBtnObtainAll(); });
    AddHandler("OnBtnRemoveAll", [this] { OnBtnRemoveAll(); });
    AddHandler("OnBtnClose", [this] { OnBtnClose(); });
    PoolManager* pool = PoolManager::Instance();
    // The slot type is set up in the pool once; a later opening of the mailbox finds it there.
    if (!pool->HasType<UIMailSlot>()) pool->Create<UIMailSlot>(Constants::kPREFAB_UI_MAIL_SLOT, 1);
    // The content stays hidden until ReqClearMail answers; its callback shows it and draws the
    // first list. The node lookups above must come first, since that callback relies on them.
    if (Node* root = m_RootOfPopup.Get()) root->SetActive(false);
    // The answer may arrive after this layer has gone, so the callback holds a Ref and gives up
    // when Get returns null.
    Ref<UIMail> self(this);
    NetworkManager::Instance()->ReqClearMail([self] {
        UIMail* mail = self.Get();
        if (!mail) return;
        if (Node* root = mail->m_RootOfPopup.Get()) root->SetActive(true);
        mail->UpdateMailList();
    });
}

void UIMail::Notify(const EnumValue& value) {
    if (ExtensionManager::Parse<kNOTIFY>(value) == kNOTIFY::Refresh) UpdateMailList();
}

void UIMail::UpdateMailList() {
    // Old rows go back before new ones are popped, so they can be reused at once. This happens
    // even without a grid, which leaves m_List empty rather than stale.
    ReleaseSlots();
    Node* grid = m_Grid.Get() ? m_Grid->GetNode() : nullptr;
    if (grid) {
        // Pointers spare copying each record here. Each slot copies its mail in UpdateUI, so none
        // of these pointers is needed after this call.
        std::vector<const MAIL_DATA*> mails;
        for (const MAIL_DATA& m : DataManager::Instance()->UserData().MAIL)
            if (!NetworkManager::Instance()->IsMailPending(m)) mails.push_back(&m);
        const size_t count = mails.size();
        for (size_t i = 0; i < count; ++i) {
            UIMailSlot* slot = PoolManager::Instance()->Pop<UIMailSlot>(grid);
            if (!slot) break;
            slot->UpdateUI(*mails[i]);
            char name[24];
            // Names count down from the top row: three mails become 003, 002, 001. The zero
            // padding keeps text order equal to number order up to 999.
            std::snprintf(name, sizeof name, "%03zu", count - i);
            slot->GetNode()->SetName(name);
            m_List.push_back(slot);
        }
    }
    if (UIGrid* g = m_Grid.Get()) g->Reposition();
    if (UIScrollView* s = m_ScrollView.Get()) s->ResetPosition();
    UpdateCount();
}

// Must run after m_List is filled, because everything here is derived from it. The number shown is
// that of the rows, not of all mail in the mailbox.
void UIMail::UpdateCount() {
    if (UILabel* l = m_LabelOfCount.Get())
        l->SetText(MailText::Format(TextManager::Instance()->GetBundleText(610007),
                                    {std::to_string(m_List.size()),
                                     std::to_string(DataManager::Instance()->GetValue(Constants::kIVALUE_MAIL_MAX_COUNT))}));
    if (Node* e = m_RootOfEmpty.Get()) e->SetActive(m_List.empty());
    bool obtainable = false, removable = false;
    for (UIMailSlot* slot : m_List) {
        const MAIL_DATA& m = slot->GetData();
        obtainable = obtainable || slot->IsObtainAttachItem();
        removable = removable || IsRemovable(m);
    }
    SetUsable(m_BtnObtainAll.Get(), obtainable);
    SetUsable(m_BtnRemoveAll.Get(), removable);
}

// Mail without rewards can go once opened; mail with rewards only once claimed. Opened mail whose
// rewards are still waiting is therefore kept.
bool UIMail::IsRemovable(const MAIL_DATA& m) { return (m.REWARD.empty() && m.OPEN_DT != 0) || m.OBTAIN_DT != 0; }

void UIMail::SetUsable(Node* button, bool usable) {
    if (!button) return;
    // Dimmed and deaf where it would do nothing.
    if (auto* b = button->GetComponent<UIButton>()) b->SetIsEnabled(usable);
    // The alpha is set outright, not multiplied, so repeated refreshes do not fade the button
    // further.
    for (UIWidget* w : button->GetComponentsInChildren<UIWidget>(true)) w->alpha = usable ? 1.0f : 0.4f;
}

bool UIMail::IsButtonUsable(bool obtainAll) const {
    Node* n = (obtainAll ? m_BtnObtainAll : m_BtnRemoveAll).Get();
    auto* b = n ? n->GetComponent<UIButton>() : nullptr;
    return b && b->isEnabled;
}

void UIMail::OnBtnObtainAll() {
    // The mails are copied because the popup's callback keeps them, while a refresh may hand these
    // slots other mail in the meantime.
    std::vector<MAIL_DATA> mails;
    for (UIMailSlot* slot : m_List)
        if (slot->IsObtainAttachItem()) mails.push_back(slot->GetData());
    if (mails.empty()) return;
    GameManager::Instance()->Push<UIMailPopup>(
        [mails](UIMailPopup* popup) {
            if (!popup) return;
            // Goes through GameManager instead of capturing this layer, so the callback holds no
            // pointer to a mailbox that may have been closed.
            popup->SetOnObtained([] { GameManager::Instance()->Notify<UIMail>(kNOTIFY::Refresh); });
            popup->UpdateUI(UIMailPopup::kSTATE::ObtainAttach, mails);
        },
        Constants::kPREFAB_UI_MAIL_POPUP);
}

void UIMail::OnBtnRemoveAll() {
    std::vector<MAIL_DATA> finished;
    for (UIMailSlot* slot : m_List) {
        const MAIL_DATA& m = slot->GetData();
        if (IsRemovable(m)) finished.push_back(m);
    }
    if (finished.empty()) return;
    // With no callback given, nothing is redrawn from here; the rows stay until UpdateMailList
    // runs again.
    NetworkManager::Instance()->ReqDeleteMail(finished, nullptr);
}

void UIMail::OnBtnClose() { GameManager::Instance()->Pop<UIMail>(); }

void UIMail::OnEscapeEvent() { OnBtnClose(); }

bool UIMail::IsContentShown() const {
    Node* root = m_RootOfPopup.Get();
    return root && root->ActiveSelf();
}

bool UIMail::IsEmptyShown() const {
    Node* e = m_RootOfEmpty.Get();
    return e && e->ActiveSelf();
}

// Each slot returns itself to the pool, so its pointer must not be used afterwards; clearing the
// list also prevents a second release.
void UIMail::ReleaseSlots() {
    for (UIMailSlot* slot : m_List) slot->DisposeObject();
    m_List.clear();
}

void UIMail::DisposeObject() {
    ReleaseSlots();
    ZpObject::DisposeObject();
}
