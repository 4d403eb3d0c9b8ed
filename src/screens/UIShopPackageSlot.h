#pragma once
#include "screens/UIBaseShopSlot.h"

#include <functional>

class UILabel;
class UISprite;

// An entry of the packages tab (pooled): the package's picture and the store's price; touching
// it goes to `m_TouchCallback` unless it is sold out.
class UIShopPackageSlot : public UIBaseShopSlot {
    NM_TYPE(UIShopPackageSlot)
public:
    using TouchCallback = std::function<void(const SHOP_DATA&)>;

    void OnCreate() override;
    void UpdateUI(const SHOP_DATA& data, TouchCallback callback);
    void UpdateUI() override;
    void OnBtn() override;
    void ShowPrice(const Prices& prices) override;
    void DisposeObject() override;

    const SHOP_DATA& GetData() const { return m_Data; }
    UISprite* PackageSprite() const { return m_SpriteOfPackage.Get(); }
    UILabel* PriceStatusLabel() const { return m_LabelOfPriceStatus.Get(); }

private:
    Ref<UISprite> m_SpriteOfPackage;
    Ref<UILabel> m_LabelOfPriceStatus;
    SHOP_DATA m_Data;
    TouchCallback m_TouchCallback;
};
