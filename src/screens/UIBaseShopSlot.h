#pragma once
#include "core/ZpObject.h"
#include "data/records/TableRecords.h"

#include <map>
#include <string>

// Base of the shop's pooled slots: one entry of the list, with its sold-out mark.
class UIBaseShopSlot : public ZpObject {
public:
    // Redraws the slot's state from the data it holds.
    virtual void UpdateUI() = 0;
    virtual void OnBtn() = 0;
    // The store's prices by product id; an entry the store sells shows its price, one without a
    // known price invites the touch.
    using Prices = std::map<std::string, std::string>;
    virtual void ShowPrice(const Prices& prices) {}
    bool IsSoldOutShown() const;

protected:
    // Finds the sold-out mark ("SoldOut") and binds the touch handler "OnBtn".
    void BindCommon();
    // True when the entry can no longer be taken: a limited entry delivered MAX_PURCHASE times,
    // or one that gives only the remove-ads item to a player who owns it.
    static bool CheckSoldOut(const SHOP_DATA& data);
    // CheckSoldOut, telling the player with a toast when it is.
    static bool RefuseSoldOut(const SHOP_DATA& data);
    // Shows the mark when sold out and names the slot so that the grid lists available
    // entries before sold-out ones, each by SORT_ORDER.
    void UpdateObjectName(const SHOP_DATA& data);
    void FitTouchArea();
    // After a slot has drawn `data`: names it, fits its touch area and shows it.
    void ShowEntry(const SHOP_DATA& data);

    Ref<Node> m_RootOfSoldOut;
};
