/*
 * Drives one pooled bad-ending entry, which shows either its lock or its name depending on whether
 * the story is completed. UpdateUI stores the row and sets the look; OnBtn uses the stored row to
 * answer a press with a toast or the details popup. DisposeObject clears the row and gives the
 * slot back to its pool.
 */
#include "screens/UICaseFileRecordBadEndingSlot.h"

#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/SoundManager.h"
#include "core/TextManager.h"
#include "core/UIToast.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "screens/CaseFileText.h"
#include "screens/MailText.h"
#include "screens/UICaseFileRecordBadEndingPopup.h"

NM_REGISTER_COMPONENT(UICaseFileRecordBadEndingSlot);

void UICaseFileRecordBadEndingSlot::OnCreate() {
    Node* n = GetNode();
    m_RootOfLock = Ref<Node>(n->Find("Lock"));
    m_RootOfUnlock = Ref<Node>(n->Find("Unlock"));
    if (Node* l = n->Find("LabelNum")) m_LabelOfNum = Ref<UILabel>(l->GetComponent<UILabel>());
    if (Node* l = n->Find("LabelName")) m_LabelOfName = Ref<UILabel>(l->GetComponent<UILabel>());
    AddHandler("OnBtn", [this] { OnBtn(); });
}

void UICaseFileRecordBadEndingSlot::UpdateUI(const BAD_ENDING_DATA& _data) {
    // Copied, because the record passes a row from a list that is gone once its slots are built,
    // while OnBtn needs it later.
    m_Data = _data;
    const TextManager* tm = TextManager::Instance();
    const bool done = DataManager::Instance()->HasCompleteStory(_data.BAD_INDEX);
    if (UILabel* l = m_LabelOfNum.Get()) l->SetText(MailText::Format(tm->GetBundleText(623102), {std::to_string(_data.SCEN_NUMBER)}));
    if (UILabel* l = m_LabelOfName.Get()) l->SetText(done ? CaseFileText::BundleText("6233", _data.SCEN_NUMBER, 2) : tm->GetBundleText(623200));
    if (Node* r = m_RootOfLock.Get()) r->SetActive(!done);
    if (Node* r = m_RootOfUnlock.Get()) r->SetActive(done);
    Show();
}

void UICaseFileRecordBadEndingSlot::OnBtn() {
    // Asked again at the press instead of being remembered from UpdateUI, so the answer follows
    // the current user data.
    if (!DataManager::Instance()->HasCompleteStory(m_Data.BAD_INDEX)) {
        SoundManager::Instance()->PlayEffect(kBUNDLE::Effect, kSOUND_EFFECT::Notopen);
        if (UIToast* toast = PoolManager::Instance()->Pop<UIToast>()) toast->Show(623399, 0, false);
        return;
    }
    SoundManager::Instance()->PlayEffect(kBUNDLE::Effect, kSOUND_EFFECT::open);
    // The callback gets its own copy, so it does not depend on m_Data, which disposal resets.
    BAD_ENDING_DATA data = m_Data;
    GameManager::Instance()->Push<UICaseFileRecordBadEndingPopup>(
        [data](UICaseFileRecordBadEndingPopup* popup) {
            if (popup) popup->UpdateUI(data);
        },
        Constants::kPREFAB_UI_CASE_FILE_BAD_ENDING_POPUP);
}

bool UICaseFileRecordBadEndingSlot::IsLockShown() const { return m_RootOfLock.Get() && m_RootOfLock->ActiveSelf(); }

void UICaseFileRecordBadEndingSlot::DisposeObject() {
    m_Data = {};
    ZpObject::DisposeObject();
    // Last step, so the slot is reset before the pool can give it to another user.
    PoolManager::Instance()->Push<UICaseFileRecordBadEndingSlot>(this);
}
