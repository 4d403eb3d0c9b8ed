#pragma once
#include "story/UIBaseSelectSlot.h"

class Node;
class UILabel;
class UISprite;

// A text button: the caption of its label line, and the paid look with a price tag until bought.
class UISelectText : public UIBaseSelectSlot {
    NM_TYPE(UISelectText)
public:
    void OnCreate() override;
    void UpdateUI(const SELECT_DATA& data) override;

    UILabel* TextLabel() const { return m_LabelOfText.Get(); }
    Node* PriceRoot() const { return m_RootOfPrice.Get(); }
    Node* ChargeRoot() const { return m_RootOfCharge.Get(); }
    UILabel* PriceLabel() const { return m_LabelOfPrice.Get(); }
    // The choice that led to the bad ending now being retried.
    bool IsFatal() const;

private:
    Ref<UISprite> m_SpriteBG;
    Ref<UILabel> m_LabelOfText;
    Ref<Node> m_RootOfCharge;
    Ref<Node> m_RootOfPrice;
    Ref<UILabel> m_LabelOfPrice;
};
