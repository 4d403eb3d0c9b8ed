#include "screens/UIMailSlot.h"

#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "net/NetworkManager.h"
#include "screens/MailText.h"
#include "screens/UIMailPopup.h"

NM_REGISTER_COMPONENT(UIMailSlot);

void UIMailSlot::OnCreate() {
    Node* n = GetNode();
    if (Node* s = n->Find("Icon")) m_SpriteOfIcon = Ref<UISprite>(s->GetComponent<UISprite>());
    if (Node* l = n->Find("LabelTitle")) m_LabelOfTitle = Ref<UILabel>(l->GetComponent<UILabel>());
    if (Node* l = n->Find("LabelExpire")) m_LabelOfExpire = Ref<UILabel>(l->GetComponent<UILabel>());
    AddHandler("OnBtnShow", [this] { OnBtnShow(); });
}

void UIMailSlot::UpdateUI(const MAIL_DATA& data) {
    m_MailData = data;
    if (UILabel* l = m_LabelOfTitle.Get()) l->SetText("[000000]" + data.TITLE + "[-]");
    if (UILabel* l = m_LabelOfExpire.Get()) {
        bool shown = data.TYPE != kMAIL_TYPE::InApp;
        l->GetNode()->SetActive(shown);
        if (shown) l->SetText(MailText::RemainText(NetworkManager::Instance()->GetMailRemainTime(data)));
    }
    if (UISprite* s = m_SpriteOfIcon.Get()) s->spriteName = data.OPEN_DT != 0 || data.OBTAIN_DT != 0 ? "letter_11" : "letter_13";
    Show();
}

bool UIMailSlot::IsObtainAttachItem() const { return m_MailData.OBTAIN_DT == 0 && !m_MailData.REWARD.empty(); }

void UIMailSlot::OnBtnShow() {
    // The merge redraws the mailbox and may hand this slot another mail, so the answer is
    // matched by id against the merged mailbox.
    int64_t id = m_MailData.MAIL_ID;
    Ref<UIMailSlot> self(this);
    NetworkManager::Instance()->ReqOpenMail(m_MailData, [self, id] {
        const MAIL_DATA* mail = nullptr;
        for (const MAIL_DATA& m : DataManager::Instance()->UserData().MAIL)
            if (m.MAIL_ID == id) mail = &m;
        if (!mail) return;
        MAIL_DATA opened = *mail;
        if (UIMailSlot* slot = self.Get(); slot && slot->GetData().MAIL_ID == id) slot->UpdateUI(opened);
        GameManager::Instance()->Push<UIMailPopup>(
            [opened](UIMailPopup* popup) {
                if (popup) popup->UpdateUI(UIMailPopup::kSTATE::Detail, {opened});
            },
            Constants::kPREFAB_UI_MAIL_POPUP);
    });
}

void UIMailSlot::DisposeObject() {
    ZpObject::DisposeObject();
    PoolManager::Instance()->Push<UIMailSlot>(this);
}
