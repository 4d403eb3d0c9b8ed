/*
 * Lists the entries of the shop table in pooled slots, one tab at a time, and starts store
 * purchases. Initialization loads the table and creates the pools before it asks for prices and
 * opens the package tab, since both of those steps depend on them. UpdateTab releases the old
 * slots and refills m_List, while prices arrive by callback into m_Prices and are passed to the
 * slots on screen as well as to later ones. A touched slot calls back into Purchase, and a
 * completed purchase goes on to ShopDelivery.
 */
#include "screens/UIShop.h"

#include "core/ExtensionManager.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/SoundManager.h"
#include "core/TextManager.h"
#include "core/UtilManager.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIScrollView.h"
#include "net/NetworkManager.h"
#include "platform/PlatformServices.h"
#include "screens/ShopDelivery.h"
#include "screens/UIShopAdSlot.h"
#include "screens/UIShopItemSlot.h"
#include "screens/UIShopPackageSlot.h"

NM_REGISTER_COMPONENT(UIShop);

// The object is created on the first call, so hooks can be installed without depending on the
// order of static initialization, and callers share the one instance.
UIShop::Hooks& UIShop::GetHooks() {
    static Hooks hooks;
    return hooks;
}

void UIShop::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    Node* n = GetNode();
    if (Node* s = n->Find("Root/ScrollView")) m_ScrollView = Ref<UIScrollView>(s->GetComponent<UIScrollView>());
    if (Node* g = n->Find("Root/ScrollView/GridOfItem")) m_GridOfItem = Ref<UIGrid>(g->GetComponent<UIGrid>());
    if (Node* g = n->Find("Root/ScrollView/GridOfPackage")) m_GridOfPackage = Ref<UIGrid>(g->GetComponent<UIGrid>());
    m_TabOfPackage = Ref<Node>(n->Find("Root/Tabs/BtnPackage"));
    m_TabOfItem = Ref<Node>(n->Find("Root/Tabs/BtnItem"));
    AddHandler("OnBtnPackageItem", [this] { OnBtnPackageItem(); });
    AddHandler("OnBtnCashItem", [this] { OnBtnCashItem(); });
    AddHandler("OnBtnClose", [this] { OnBtnClose(); });
    // Must precede RequestPrices and UpdateTab, which both walk this list.
    m_ListOfShopData = UtilManager::Instance()->ParseToBundleData<SHOP_DATA>(kBUNDLE::Scripts, "Scripts/SHOP", ".json");
    PoolManager* pool = PoolManager::Instance();
    // One check stands for all three pools because they are created together here. A new slot type
    // added to this block needs its own check if its pool can be missing while the item pool
    // exists.
    if (!pool->HasType<UIShopItemSlot>()) {
        pool->Create<UIShopAdSlot>(Constants::kPREFAB_UI_SHOP_AD_SLOT, 1);
        pool->Create<UIShopItemSlot>(Constants::kPREFAB_UI_SHOP_ITEM_SLOT, 1);
        pool->Create<UIShopPackageSlot>(Constants::kPREFAB_UI_SHOP_PACKAGE_SLOT, 1);
    }
    // The order of answer and slots does not matter: an early answer waits in m_Prices for
    // UpdateTab to read, and a late one is pushed to the slots in m_List.
    RequestPrices();
    UpdateTab(kTAB::Package);
    SoundManager::Instance()->PlayEffect(kBUNDLE::Effect, kSOUND_EFFECT::Store);
}

void UIShop::Notify(const EnumValue& value) {
    if (ExtensionManager::Parse<kNOTIFY>(value) == kNOTIFY::Refresh) UpdateSlodOut();
}

void UIShop::UpdateTab(kTAB tab) {
    // m_Tab starts as None, so the first call passes for either real tab. Touching the open tab
    // again changes nothing and keeps the scroll position.
    if (tab == m_Tab) return;
    // One list serves both tabs, so the old tab's slots have to leave before new ones are added.
    ReleaseSlots();
    if (UIGrid* g = m_GridOfItem.Get()) g->GetNode()->SetActive(false);
    if (UIGrid* g = m_GridOfPackage.Get()) g->GetNode()->SetActive(false);
    // Must be set before the Reposition call at the end, which picks its grid by m_Tab.
    m_Tab = tab;
    UIGrid* grid = tab == kTAB::Item ? m_GridOfItem.Get() : tab == kTAB::Package ? m_GridOfPackage.Get() : nullptr;
    if (grid) grid->GetNode()->SetActive(true);
    // The chosen tab in amber, the other in ink.
    auto mark = [](Node* button, bool chosen) {
        if (!button) return;
        if (UISprite* s = button->GetComponent<UISprite>()) s->spriteName = chosen ? "btn_amber" : "btn_ink";
        if (Node* label = button->Find("Label"))
            if (UIWidget* w = label->GetComponent<UIWidget>()) w->color = chosen ? Color::FromHex("1B1D33") : Color::FromHex("F4F1EA");
    };
    mark(m_TabOfPackage.Get(), tab == kTAB::Package);
    mark(m_TabOfItem.Get(), tab == kTAB::Item);
    Node* parent = grid ? grid->GetNode() : nullptr;
    if (parent) {
        // Read once, so the whole table is judged against the same moment.
        const int64_t now = NetworkManager::Instance()->GetCurrentUTCTime();
        UtilManager* util = UtilManager::Instance();
        DataManager* dm = DataManager::Instance();
        PoolManager* pool = PoolManager::Instance();
        // The slots keep this callback, so it holds a handle rather than a bare pointer; a touch
        // after the shop has gone does nothing.
        auto touch = [self = Ref<UIShop>(this)](const SHOP_DATA& data) {
            if (UIShop* shop = self.Get()) shop->Purchase(data);
        };
        for (const SHOP_DATA& data : m_ListOfShopData) {
            // The table's TAB column holds the numeric values of kTAB, so reordering that enum
            // would move entries to another tab.
            if (data.ACTIVE == 0 || data.TAB != static_cast<int>(tab) || !util->IsValidTime(data.STDT, now, data.EDDT)) continue;
            // An ACTIVE_CONDITION of 0 lists the entry without asking; any other value lists it
            // only while the special package can be bought.
            if (data.ACTIVE_CONDITION != 0 && !dm->IsSpecialPackageBuyable(true)) continue;
            if (tab == kTAB::Item) {
                if (auto* slot = pool->Pop<UIShopItemSlot>(parent)) {
                    slot->UpdateUI(data, touch);
                    // Has to follow UpdateUI, which resets the price text as if no price were
                    // known.
                    slot->ShowPrice(m_Prices);
                    m_List.push_back(slot);
                }
            } else if (auto* slot = pool->Pop<UIShopPackageSlot>(parent)) {
                slot->UpdateUI(data, touch);
                slot->ShowPrice(m_Prices);
                m_List.push_back(slot);
            }
        }
        if (tab == kTAB::Item) {
            // The hook is optional: when it is not set, the tab simply has no promotions. When
            // set, they are appended to m_List after the table's entries.
            const auto& available = GetHooks().availablePromotions;
            if (available)
                for (const BASE_AD_DATA& ad : available())
                    if (auto* slot = pool->Pop<UIShopAdSlot>(parent)) {
                        slot->UpdateUI(ad);
                        m_List.push_back(slot);
                    }
        }
    }
    Reposition();
}

void UIShop::RequestPrices() {
    StoreClient* store = PlatformServices::Store();
    if (!store) return;
    std::vector<std::string> ids;
    for (const SHOP_DATA& data : m_ListOfShopData)
        if (data.ADS == 0) ids.push_back(std::to_string(data.AOS_ID));
    // Products are asked for by the text form of AOS_ID, the same key ShowPrice looks up. Answers
    // are merged into m_Prices, so a product returned without a price keeps the one already known.
    store->QueryProducts(ids, [self = Ref<UIShop>(this)](const std::vector<StoreClient::Product>& products) {
        UIShop* shop = self.Get();
        if (!shop) return;
        for (const StoreClient::Product& p : products)
            if (!p.price.empty()) shop->m_Prices[p.id] = p.price;
        for (UIBaseShopSlot* slot : shop->m_List) slot->ShowPrice(shop->m_Prices);
    });
}

void UIShop::OnBtnPackageItem() { UpdateTab(kTAB::Package); }

void UIShop::OnBtnCashItem() { UpdateTab(kTAB::Item); }

void UIShop::UpdateSlodOut() {
    // The same slots redraw themselves; none is fetched or released. Promotion slots ignore this
    // call, because their UpdateUI() is empty.
    for (UIBaseShopSlot* slot : m_List) slot->UpdateUI();
    Reposition();
}

void UIShop::Purchase(const SHOP_DATA& data) {
    StoreClient* store = PlatformServices::Store();
    if (!store) {
        Log::WarningOnce("UIShop:store", "UIShop::Purchase", "no store installed; nothing can be bought");
        return;
    }
    m_SelectedShopData = data;
    // The callback owns a copy of the entry and never touches the shop: `data` refers to a slot's
    // own record, which changes when the slot is reused, and delivery must still work after the
    // shop is closed.
    store->Purchase({std::to_string(data.AOS_ID), TextManager::Instance()->GetBundleText(data.INDEX), {}},
                    [data](const StoreClient::Result& result) {
                        if (!result.purchased) return;
                        ShopDelivery::Deliver(data, TextManager::Instance()->GetLocalText(kTEXT_PURCHASE_MAIL), result.transactionId);
                    });
}

void UIShop::Reposition() {
    UIGrid* grid = m_Tab == kTAB::Item ? m_GridOfItem.Get() : m_Tab == kTAB::Package ? m_GridOfPackage.Get() : nullptr;
    if (grid) grid->Reposition();
    // Reset after the grid is laid out, so the view starts from the new arrangement.
    if (UIScrollView* s = m_ScrollView.Get()) s->ResetPosition();
}

void UIShop::OnBtnClose() { GameManager::Instance()->Pop<UIShop>(); }

void UIShop::OnEscapeEvent() { OnBtnClose(); }

void UIShop::ReleaseSlots() {
    for (UIBaseShopSlot* slot : m_List) slot->DisposeObject();
    // DisposeObject hands slots to their pool, where they can be given out again, so the raw
    // pointers must not be kept.
    m_List.clear();
}

void UIShop::DisposeObject() {
    // The slots were placed under this shop's grids, so they are released before the shop itself
    // is disposed.
    ReleaseSlots();
    m_ListOfShopData.clear();
    ZpObject::DisposeObject();
}
