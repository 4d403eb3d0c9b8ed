#pragma once
#include "core/ZpLayer.h"

#include <functional>
#include <string>

class UILabel;

// The one common message popup, pushed at start-up and kept for the whole run: a message with
// a yes/no pair or a single confirm button. "Closing" it is DisposeObject (it hides).
class UIBasePopup : public ZpLayer {
    NM_TYPE(UIBasePopup)
public:
    void Initialization() override;
    void DisposeObject() override;
    void Show() override;
    void OnEscapeEvent() override;

    // Sets the message and shows the popup. Over a popup that is showing, it first drops the
    // buttons, callbacks and back-key setting of the earlier fill.
    void UpdateUI(const std::string& text);
    void UpdateUI(int textCode, bool bundleText);
    std::string GetText(int textCode, bool bundleText) const;

    virtual void UpdateYesButton(int textCode, bool bundleText, std::function<void()> callback);
    virtual void UpdateYesButton(const std::string& text, std::function<void()> callback);
    virtual void UpdateNoButton(int textCode, bool bundleText, std::function<void()> callback);
    virtual void UpdateNoButton(const std::string& text, std::function<void()> callback);
    virtual void UpdateConfirmButton(int textCode, bool bundleText, std::function<void()> callback);
    virtual void OnBtnYes();
    virtual void OnBtnNo();
    virtual void OnBtnConfirm();
    // A price under the message: the item's icon and the count (a purchase's question). Gone
    // when the popup closes.
    void ShowPrice(int itemCode, int qty);
    bool IsPriceShown() const;
    void SetIgnoreBackgroundTouch(bool enable) { m_bIgnoreBackgroundTouch = enable; }

    UILabel* MessageLabel() const { return m_LabelOfMessage.Get(); }
    bool IsConfirmShown() const;
    bool IsYesNoShown() const;

protected:
    Ref<UILabel> m_LabelOfMessage;
    Ref<Node> m_RootOfYesNo;
    Ref<UILabel> m_LabelOfYes, m_LabelOfNo;
    Ref<Node> m_RootOfConfirm;
    Ref<UILabel> m_LabelOfConfirm;
    Ref<Node> m_RootOfPrice;
    std::function<void()> m_ActionOfConfirm, m_ActionOfYes, m_ActionOfNo;
    bool m_bIgnoreBackgroundTouch = false;

private:
    // Hides the popup, then runs the button's callback once.
    void Press(std::function<void()>& action);
};
