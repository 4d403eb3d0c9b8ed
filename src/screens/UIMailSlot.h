#pragma once
#include "core/ZpObject.h"
#include "shared/MAIL_DATA.h"

class UILabel;
class UISprite;

// One row of the mailbox (pooled): icon, title and remaining time. Touching it opens the mail.
class UIMailSlot : public ZpObject {
    NM_TYPE(UIMailSlot)
public:
    void OnCreate() override;
    void UpdateUI(const MAIL_DATA& data);
    void OnBtnShow();
    // Attachments not yet claimed.
    bool IsObtainAttachItem() const;
    const MAIL_DATA& GetData() const { return m_MailData; }
    void DisposeObject() override;

    UISprite* IconSprite() const { return m_SpriteOfIcon.Get(); }
    UILabel* TitleLabel() const { return m_LabelOfTitle.Get(); }
    UILabel* ExpireLabel() const { return m_LabelOfExpire.Get(); }

private:
    Ref<UISprite> m_SpriteOfIcon;
    Ref<UILabel> m_LabelOfTitle;
    Ref<UILabel> m_LabelOfExpire;
    MAIL_DATA m_MailData;
};
