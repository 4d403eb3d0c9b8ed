#pragma once
#include "core/ZpObject.h"
#include "shared/MAIL_DATA.h"

#include <string>
#include <utility>
#include <vector>

class Node;
class UILabel;
class UISprite;

// One row of the mailbox (pooled): icon, title, the message's first line, remaining time and
// the attachments still to claim. Touching it opens the mail.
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
    UILabel* MessageLabel() const { return m_LabelOfMessage.Get(); }
    // The attachment cells shown, left to right: item code and quantity text.
    std::vector<std::pair<int, std::string>> ShownRewards() const;

private:
    void UpdateRewards();
    // The text on the label's one line, cut with an ellipsis when it runs longer; `open` and
    // `close` (colour markup) wrap it whole or cut.
    static void FitOneLine(UILabel* label, std::string text, const std::string& open = {}, const std::string& close = {});

    Ref<UISprite> m_SpriteOfIcon;
    Ref<UILabel> m_LabelOfTitle;
    Ref<UILabel> m_LabelOfExpire;
    Ref<UILabel> m_LabelOfMessage;
    Ref<Node> m_RootOfReward;
    MAIL_DATA m_MailData;
};
