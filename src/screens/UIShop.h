#pragma once
#include "core/ZpLayer.h"
#include "data/records/TableRecords.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class UIBaseShopSlot;
class UIGrid;
class UIScrollView;

// The shop: the packages tab and the items tab (with the cross-promotion and follow entries)
// of the table "Scripts/SHOP", in pooled slots that list available entries before sold-out ones.
class UIShop : public ZpLayer {
    NM_TYPE(UIShop)
public:
    NM_NESTED_ENUM(kTAB, None, Package, Item)
    NM_NESTED_ENUM(kNOTIFY, None, Refresh)
    // Local texts: the price status of a store entry, the message of a purchase's mail.
    static constexpr int kTEXT_BUY = 46601;
    static constexpr int kTEXT_PURCHASE_MAIL = 46602;

    // What the promotion manager supplies; without it no promotion is listed or rewarded.
    // Filled from CrossPromotionManager by the composition root (app/CompositionRoot.cpp).
    struct Hooks {
        // Promotions not yet rewarded whose app is not installed, in table order.
        std::function<std::vector<BASE_AD_DATA>()> availablePromotions;
        // The reward record's key for a package name.
        std::function<std::string(const std::string& scheme)> escapeScheme;
    };
    static Hooks& GetHooks();

    void Initialization() override;
    void Notify(const EnumValue& value) override;
    void OnEscapeEvent() override;
    void DisposeObject() override;
    void UpdateTab(kTAB tab);
    void OnBtnPackageItem();
    void OnBtnCashItem();
    void OnBtnClose();
    void UpdateSlodOut();
    // A store entry touched: the store's purchase sheet, then the delivery by mail.
    void Purchase(const SHOP_DATA& data);

    kTAB GetTab() const { return m_Tab; }
    const std::vector<UIBaseShopSlot*>& Slots() const { return m_List; }
    const std::vector<SHOP_DATA>& GetShopData() const { return m_ListOfShopData; }
    // The store's prices of the store entries (product id → price), as far as it has answered.
    const std::map<std::string, std::string>& GetPrices() const { return m_Prices; }

private:
    void RequestPrices();
    void ReleaseSlots();
    void Reposition();

    Ref<UIScrollView> m_ScrollView;
    Ref<UIGrid> m_GridOfItem;
    Ref<UIGrid> m_GridOfPackage;
    Ref<Node> m_TabOfPackage;
    Ref<Node> m_TabOfItem;
    kTAB m_Tab = kTAB::None;
    std::vector<UIBaseShopSlot*> m_List;
    std::vector<SHOP_DATA> m_ListOfShopData;
    SHOP_DATA m_SelectedShopData;
    std::map<std::string, std::string> m_Prices;
};
