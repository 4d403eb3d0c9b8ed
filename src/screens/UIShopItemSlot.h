#pragma once
#include "screens/UIBaseShopSlot.h"

#include <functional>

class UILabel;
class UISprite;

// An entry of the items tab (pooled). A follow entry is taken by visiting the publisher's page
// and delivered when the player comes back; any other entry goes to `m_TouchCallback`.
class UIShopItemSlot : public UIBaseShopSlot {
    NM_TYPE(UIShopItemSlot)
public:
    using TouchCallback = std::function<void(const SHOP_DATA&)>;

    void OnCreate() override;
    void UpdateUI(const SHOP_DATA& data, TouchCallback callback);
    void UpdateUI() override;
    void OnBtn() override;
    void ShowPrice(const Prices& prices) override;
    void DisposeObject() override;

    const SHOP_DATA& GetData() const { return m_Data; }
    UILabel* NameLabel() const { return m_LabelOfName.Get(); }
    UILabel* DescLabel() const { return m_LabelOfDesc.Get(); }
    UILabel* PriceLabel() const { return m_LabelOfPrice.Get(); }
    UILabel* PriceStatusLabel() const { return m_LabelOfPriceStatus.Get(); }
    UISprite* ItemSprite() const { return m_SpriteOfItem.Get(); }
    // Follow entries whose page has been opened and whose delivery waits for the player's return.
    static bool IsFollowPending(int index);

private:
    Ref<UILabel> m_LabelOfName;
    Ref<UILabel> m_LabelOfDesc;
    Ref<UILabel> m_LabelOfPrice;
    Ref<UISprite> m_SpriteOfItem;
    Ref<UILabel> m_LabelOfPriceStatus;
    SHOP_DATA m_Data;
    TouchCallback m_TouchCallback;
};
