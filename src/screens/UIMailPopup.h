#pragma once
#include "core/ZpLayer.h"
#include "shared/MAIL_DATA.h"

#include <functional>
#include <utility>
#include <vector>

class UILabel;
class UIMailAttachItem;

// One mail to read (Detail) or several whose attachments are claimed together (ObtainAttach).
// The attachments are shown as one row of totals per item code.
class UIMailPopup : public ZpLayer {
    NM_TYPE(UIMailPopup)
public:
    NM_NESTED_ENUM(kSTATE, None, ObtainAttach, Detail)
    static constexpr float kOBTAIN_TOAST_DELAY = 0.25f;  // seconds between currency toasts
    static constexpr float kSLOT_CELL_WIDTH = 143;
    static constexpr float kSLOT_X_POSITION = -40;

    void Initialization() override;
    void OnEscapeEvent() override;
    void DisposeObject() override;
    void UpdateUI(kSTATE _state, const std::vector<MAIL_DATA>& _mails);
    // What the mail list does once the attachments of all its mails are claimed and this closes.
    void SetOnObtained(std::function<void()> callback) { m_OnObtained = std::move(callback); }
    void OnBtnConfirm();
    void OnBtnCancel();

    kSTATE GetState() const { return m_State; }
    // Item code → total quantity, in order of first appearance.
    const std::vector<std::pair<int, int>>& GetAttachTotals() const { return m_DicOfAttackItem; }
    const std::vector<UIMailAttachItem*>& AttachItems() const { return m_ListOfAttachItem; }
    bool IsAttachShown() const;
    UILabel* TitleLabel() const { return m_LabelOfTitle.Get(); }
    UILabel* ExpireLabel() const { return m_LabelOfExpire.Get(); }
    UILabel* CancelLabel() const { return m_LabelOfCancelBtn.Get(); }

private:
    void UpdateTitle();
    void UpdateExpire();
    void UpdateAttach();
    void UpdateCancelButton();
    void ObtainResult();
    void ReleaseAttachItems();
    void Close();

    Ref<UILabel> m_LabelOfTitle;
    Ref<UILabel> m_LabelOfExpire;
    Ref<Node> m_RootOfAttach;
    Ref<UILabel> m_LabelOfCancelBtn;
    kSTATE m_State = kSTATE::None;
    std::function<void()> m_OnObtained;
    std::vector<MAIL_DATA> m_ArrMailData;
    std::vector<UIMailAttachItem*> m_ListOfAttachItem;
    std::vector<std::pair<int, int>> m_DicOfAttackItem;
};
