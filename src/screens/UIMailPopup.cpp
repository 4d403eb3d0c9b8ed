/*
 * Shows one mail, or a batch of mails to claim, and sends the claim or delete request. UpdateUI
 * stores the state and the mails, then redraws each part from them. UpdateAttach adds up the
 * rewards into m_DicOfAttackItem, which the cells, the claim request and the toasts all use.
 * Whether the attachment root is active also serves as the record that something is left to claim,
 * and the button handlers branch on it. After a claim, ObtainResult keeps a Detail popup open with
 * updated mail, but closes a batch and runs the callback.
 */
#include "screens/UIMailPopup.h"

#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/SoundManager.h"
#include "core/TextManager.h"
#include "core/UIToast.h"
#include "data/DataManager.h"
#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "net/NetworkManager.h"
#include "screens/MailText.h"
#include "screens/UIMailAttachItem.h"

#include <map>

NM_REGISTER_COMPONENT(UIMailPopup);

namespace {
std::string Black(const std::string& text) { return "[000000]" + text + "[-]"; }
}  // namespace

void UIMailPopup::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    Node* n = GetNode();
    if (Node* l = n->Find("Root/LabelTitle")) m_LabelOfTitle = Ref<UILabel>(l->GetComponent<UILabel>());
    if (Node* l = n->Find("Root/LabelExpire")) m_LabelOfExpire = Ref<UILabel>(l->GetComponent<UILabel>());
    m_RootOfAttach = Ref<Node>(n->Find("Root/Attach"));
    if (Node* l = n->Find("Root/BtnCancel/Label")) m_LabelOfCancelBtn = Ref<UILabel>(l->GetComponent<UILabel>());
    AddHandler("OnBtnConfirm", [this] { OnBtnConfirm(); });
    AddHandler("OnBtnCancel", [this] { OnBtnCancel(); });
    PoolManager* pool = PoolManager::Instance();
    if (!pool->HasType<UIMailAttachItem>()) pool->Create<UIMailAttachItem>(Constants::kPREFAB_UI_MAIL_ATTACH_ITEM, 1);
    SoundManager::Instance()->PlayEffect(kSOUND_EFFECT::Popup);
}

// State and mails are stored first because every step below reads the members, not the arguments.
void UIMailPopup::UpdateUI(kSTATE _state, const std::vector<MAIL_DATA>& _mails) {
    m_State = _state;
    m_ArrMailData = _mails;
    UpdateTitle();
    UpdateExpire();
    UpdateAttach();
    UpdateCancelButton();
}

void UIMailPopup::UpdateTitle() {
    UILabel* l = m_LabelOfTitle.Get();
    if (!l) return;
    // In Detail this label carries the mail's message, not its TITLE. An empty list falls back to
    // the fixed text, so front() is not called on it.
    bool detail = m_State == kSTATE::Detail && !m_ArrMailData.empty();
    l->SetText(Black(detail ? m_ArrMailData.front().MESSAGE : TextManager::Instance()->GetBundleText(610012)));
}

void UIMailPopup::UpdateExpire() {
    UILabel* l = m_LabelOfExpire.Get();
    if (!l) return;
    // InApp mail shows no remaining time, and neither does a batch, whose mails may differ.
    bool shown = m_State == kSTATE::Detail && !m_ArrMailData.empty() && m_ArrMailData.front().TYPE != kMAIL_TYPE::InApp;
    l->GetNode()->SetActive(shown);
    if (shown)
        l->SetText(TextManager::Instance()->GetBundleText(610006) +
                   MailText::RemainText(NetworkManager::Instance()->GetMailRemainTime(m_ArrMailData.front())));
}

void UIMailPopup::UpdateAttach() {
    // Cells and totals are both dropped before the early returns, so a claimed mail leaves no old
    // totals behind.
    ReleaseAttachItems();
    m_DicOfAttackItem.clear();
    Node* root = m_RootOfAttach.Get();
    if (!root) return;
    // Hiding the root for a claimed mail also changes the buttons: confirm then just closes, and
    // cancel may delete.
    if (m_State == kSTATE::Detail && (m_ArrMailData.empty() || m_ArrMailData.front().OBTAIN_DT != 0)) {
        root->SetActive(false);
        return;
    }
    for (const MAIL_DATA& m : m_ArrMailData)
        for (const BASED_ITEM_DATA& r : m.REWARD) {
            // A vector searched in order keeps first appearance, which a map would lose. Rewards
            // (5,10), (2,1), (5,3) become (5,13), (2,1).
            auto it = std::find_if(m_DicOfAttackItem.begin(), m_DicOfAttackItem.end(), [&](const auto& e) { return e.first == r.INDEX; });
            if (it == m_DicOfAttackItem.end()) m_DicOfAttackItem.emplace_back(r.INDEX, r.QTY);
            else it->second += r.QTY;
        }
    const size_t n = m_DicOfAttackItem.size();
    for (size_t i = 0; i < n; ++i) {
        UIMailAttachItem* item = PoolManager::Instance()->Pop<UIMailAttachItem>(root);
        // Running out of cells shortens only the display; the totals still hold every item for the
        // claim and the toasts.
        if (!item) break;
        item->UpdateUI(m_DicOfAttackItem[i].first, m_DicOfAttackItem[i].second);
        // Centres the row on kSLOT_X_POSITION. Three items start at -40 - 2 * 71.5 = -183 and
        // continue at -40 and 103; a single item sits at -40.
        float x = kSLOT_X_POSITION - (n - 1) * (kSLOT_CELL_WIDTH / 2) + i * kSLOT_CELL_WIDTH;
        item->GetNode()->localPosition = {x, 0, 0};
        m_ListOfAttachItem.push_back(item);
    }
    root->SetActive(n > 0);
}

void UIMailPopup::UpdateCancelButton() {
    if (UILabel* l = m_LabelOfCancelBtn.Get())
        l->SetText(m_State == kSTATE::Detail ? TextManager::Instance()->GetBundleText(610005)
                                             : TextManager::Instance()->GetLocalText(Constants::kTEXT_CANCEL));
}

bool UIMailPopup::IsAttachShown() const {
    Node* root = m_RootOfAttach.Get();
    return root && root->ActiveSelf();
}

void UIMailPopup::OnBtnConfirm() {
    SoundManager::Instance()->PlayEffect(kSOUND_EFFECT::Confirm);
    if (!IsAttachShown()) {
        Close();
        return;
    }
    // Item codes are already unique in the totals, so turning them into a map loses no quantity.
    std::map<int, int> reward(m_DicOfAttackItem.begin(), m_DicOfAttackItem.end());
    // If the popup is gone when the answer comes, ObtainResult is skipped, and with it the toasts
    // and the m_OnObtained callback.
    Ref<UIMailPopup> self(this);
    NetworkManager::Instance()->ReqObtainMail(m_ArrMailData, reward, [self] {
        if (UIMailPopup* p = self.Get()) p->ObtainResult();
    });
}

void UIMailPopup::OnBtnCancel() {
    SoundManager::Instance()->PlayEffect(kSOUND_EFFECT::Cancel);
    if (m_State != kSTATE::Detail) {
        Close();
        return;
    }
    // In Detail this button deletes the mail, which is refused with a toast while attachments are
    // still unclaimed.
    if (IsAttachShown()) {
        if (UIToast* toast = PoolManager::Instance()->Pop<UIToast>()) toast->Show(50007, 0, false);
        return;
    }
    // The popup closes only when the deletion is answered, not when the button is pressed.
    NetworkManager::Instance()->ReqDeleteMail(m_ArrMailData, [] { GameManager::Instance()->Pop<UIMailPopup>(); });
}

void UIMailPopup::ObtainResult() {
    int k = 0;
    for (const auto& [code, qty] : m_DicOfAttackItem) {
        // Only clover and key get a toast. k counts those alone, so clover, another item, key
        // gives delays of 0 and 0.25 seconds with no gap for the item between.
        int text = code == Constants::kITEM_CLOVER ? 50001 : code == Constants::kITEM_KEY ? 50002 : 0;
        if (text == 0) continue;
        if (UIToast* toast = PoolManager::Instance()->Pop<UIToast>())
            toast->Show(MailText::Format(TextManager::Instance()->GetBundleText(text), {std::to_string(qty)}), k * kOBTAIN_TOAST_DELAY);
        ++k;
    }
    if (m_State == kSTATE::Detail) {
        // The merged answer holds the claim time; the popup shows the mail as it is now.
        for (MAIL_DATA& shown : m_ArrMailData) {
            // A mail no longer found in the mailbox keeps its old copy and is stamped with the
            // current time below.
            for (const MAIL_DATA& m : DataManager::Instance()->UserData().MAIL)
                if (m.MAIL_ID == shown.MAIL_ID) shown = m;
            // Claimed either way: the row must not offer the same attachments twice.
            if (shown.OBTAIN_DT == 0) shown.OBTAIN_DT = NetworkManager::Instance()->GetCurrentUTCTime();
        }
        if (!m_ArrMailData.empty() && !m_ArrMailData.front().OpenURL.empty()) Application::OpenURL(m_ArrMailData.front().OpenURL);
        // Runs after the claim time is set, since that is what hides the attachments and lets the
        // cancel button delete the mail.
        UpdateAttach();
        UpdateCancelButton();
        return;
    }
    // The callback is copied out because Close takes this popup away; no member may be touched
    // after it. Closing first also means the mailbox refreshes with the popup already gone.
    std::function<void()> obtained = m_OnObtained;
    Close();
    if (obtained) obtained();
}

void UIMailPopup::Close() { GameManager::Instance()->Pop<UIMailPopup>(); }

// Skips OnBtnCancel on purpose of effect: Escape closes a Detail popup without deleting its mail.
void UIMailPopup::OnEscapeEvent() { Close(); }

void UIMailPopup::ReleaseAttachItems() {
    for (UIMailAttachItem* item : m_ListOfAttachItem) item->DisposeObject();
    // Cleared so that a later UpdateAttach or DisposeObject does not release the same cells again.
    m_ListOfAttachItem.clear();
}

void UIMailPopup::DisposeObject() {
    ReleaseAttachItems();
    ZpObject::DisposeObject();
}
