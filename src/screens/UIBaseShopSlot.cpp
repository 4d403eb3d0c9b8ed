/*
 * Holds the sold-out logic that shop slots share. CheckSoldOut decides from the player's items and
 * deliveries, and its answer drives the mark, the node's name and the refusal toast. BindCommon
 * has to run first, because the mark is looked up there and is skipped while unset.
 */
#include "screens/UIBaseShopSlot.h"

#include "core/PoolManager.h"
#include "core/UIToast.h"
#include "data/DataManager.h"
#include "engine/Node.h"
#include "engine/ui/BoxCollider.h"

#include <cstdio>

void UIBaseShopSlot::BindCommon() {
    m_RootOfSoldOut = Ref<Node>(GetNode()->Find("SoldOut"));
    AddHandler("OnBtn", [this] { OnBtn(); });
}

bool UIBaseShopSlot::IsSoldOutShown() const {
    Node* mark = m_RootOfSoldOut.Get();
    return mark && mark->ActiveSelf();
}

bool UIBaseShopSlot::CheckSoldOut(const SHOP_DATA& data) {
    // A limit of 0 means unlimited, and it also bypasses the remove-ads test below.
    if (data.MAX_PURCHASE == 0) return false;
    DataManager* dm = DataManager::Instance();
    if (dm->GetItemCount(Constants::kITEM_REMOVE_AD) > 0 && data.ITEM.size() == 1 && data.ITEM[0].INDEX == Constants::kITEM_REMOVE_AD)
        return true;
    const auto& deliveries = dm->GetPurchaseDeliveries();
    auto it = deliveries.find(std::to_string(data.AOS_ID));
    size_t count = it == deliveries.end() ? 0 : it->second.size();
    return count >= static_cast<size_t>(data.MAX_PURCHASE);
}

bool UIBaseShopSlot::RefuseSoldOut(const SHOP_DATA& data) {
    if (!CheckSoldOut(data)) return false;
    if (UIToast* toast = PoolManager::Instance()->Pop<UIToast>()) toast->Show(50010, 0, false);
    return true;
}

void UIBaseShopSlot::UpdateObjectName(const SHOP_DATA& data) {
    bool soldOut = CheckSoldOut(data);
    if (Node* mark = m_RootOfSoldOut.Get()) mark->SetActive(soldOut);
    char name[24];
    // Entry 5 is named "A_05" while available and "B_05" once sold out; the padding keeps 2 ahead
    // of 10 in text order.
    std::snprintf(name, sizeof name, "%s_%02d", soldOut ? "B" : "A", data.SORT_ORDER);
    GetNode()->SetName(name);
}

void UIBaseShopSlot::FitTouchArea() {
    if (BoxCollider* box = GetNode()->GetComponent<BoxCollider>()) box->FitToWidgets();
}

void UIBaseShopSlot::ShowEntry(const SHOP_DATA& data) {
    UpdateObjectName(data);
    FitTouchArea();
    Show();
}
