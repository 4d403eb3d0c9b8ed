/*
 * Sets up a test's client and server so that shop purchases, prices, adverts and mails can be
 * checked without a real store. SetUp builds on the mail fixture and swaps in recording or
 * scripted services; a test then supplies its rows through Entry and HoldShop, opens the screen
 * with OpenShop, and reads the outcome through the slot, popup, mail and delivery helpers.
 * HoldShop has to come before OpenShop, because the shop reads its table from the held package.
 * The hooks of UIShop are static, so they are cleared on both sides of a test.
 */
#pragma once
#ifdef NM_HAVE_SERVER
#include "screens/MailScreenFixture.h"

#include "content/BundleManager.h"
#include "content/ResourceManager.h"
#include "engine/AssetBundle.h"
#include "engine/Device.h"
#include "engine/meta/RecordJson.h"
#include "platform/LocalStore.h"
#include "screens/UIBaseShopSlot.h"
#include "screens/UIShop.h"
#include "screens/UIStoreSheet.h"
#include "services/ZpFacebook.h"
#include "services/ZpTwitter.h"
#include "support/ScreenScene.h"
#include "support/ScriptedPlatform.h"

#include <algorithm>

// The mail fixture's signed-in guest and real server, with a shop table held as the Scripts
// package, the stand-in store with its sheet and prices for 3101 and 3301, a recording device and
// analytics.
class ShopScreenFixture : public MailScreenFixture {
protected:
    void SetUp() override {
        MailScreenFixture::SetUp();
        ResourceManager::Instance()->Initialization("Pre/", true);
        // The raw pointer is kept for reading what was recorded, while the unique_ptr on the next
        // line hands ownership to Application. Tests must not delete it.
        device = new RecordingDevice();
        Application::SetDevice(std::unique_ptr<RecordingDevice>(device));
        analytics = new ScriptedAnalytics();
        PlatformServices::SetAnalytics(std::unique_ptr<ScriptedAnalytics>(analytics));
        auto local = std::make_unique<LocalStore>(kSTORE_KEY, LocalStore::Prices{{"3101", "₩1,900"}, {"3301", "₩3,900"}});
        // The sheet opener is set while local still owns the store; after the move below, local is
        // null.
        local->Sheet = &UIStoreSheet::Open;
        PlatformServices::SetStore(std::move(local));
        ZpTwitter::Instance()->Initialization("https://twitter.example/nightmark", "", "", "", "", "");
        ZpFacebook::Instance()->Initialization("", "", "https://facebook.example/nightmark");
        UIShop::GetHooks() = {};
    }
    void TearDown() override {
        // Hooks are dropped before the base class tears the client down, so a lambda that captured
        // a test's locals can't run during the shutdown.
        UIShop::GetHooks() = {};
        MailScreenFixture::TearDown();
    }
    static SHOP_DATA Entry(int index, int tab, int sortOrder, std::vector<ITEM_DATA> items, int maxPurchase = 0, int ads = 0) {
        SHOP_DATA d;
        d.INDEX = index, d.TAB = tab, d.ACTIVE = 1, d.SORT_ORDER = sortOrder, d.MAX_PURCHASE = maxPurchase;
        d.ITEM = std::move(items), d.AOS_ID = index, d.IOS_ID = index, d.ADS = ads;
        return d;
    }
    // The table the shop reads as "Scripts/SHOP" from now on.
    void HoldShop(const std::vector<SHOP_DATA>& rows) {
        // The rows are serialised into one table whose text goes both to the held package and to
        // ServeTable, so the two copies can't disagree on an item or a limit.
        Json table = Json::array();
        for (const SHOP_DATA& r : rows) table.push_back(nm_json::WriteJson(r));
        HoldAssets("scripts", {{"Pre/Scripts/SHOP.json", table.dump()}});
        ServeTable("SHOP", table.dump());
    }
    // As the top bar opens it: by type name.
    UIShop* OpenShop() {
        GameManager::Instance()->PushTypeName("UIShop", Constants::kPREFAB_UI_SHOP);
        return GameManager::Instance()->GetObject<UIShop>();
    }
    // Slot names in the order the grid shows them, top first.
    static std::vector<std::string> ShownOrder(UIShop* shop) {
        // This is a copy, so sorting leaves the shop's own list alone. Larger y is higher on
        // screen: slots at y -200, 200 and 0 come out as 200, 0, -200. Slots with equal y have no
        // fixed order, since std::sort is not stable.
        std::vector<UIBaseShopSlot*> slots = shop->Slots();
        std::sort(slots.begin(), slots.end(), [](UIBaseShopSlot* a, UIBaseShopSlot* b) {
            return a->GetNode()->localPosition.y > b->GetNode()->localPosition.y;
        });
        std::vector<std::string> names;
        for (UIBaseShopSlot* s : slots) names.push_back(s->GetNode()->GetName());
        return names;
    }
    // Both the slot class and the index must match. An entry shown by a different slot class gives
    // null, so a test can also check which kind of slot was chosen.
    template <class T>
    static T* SlotOf(UIShop* shop, int index) {
        for (UIBaseShopSlot* s : shop->Slots())
            if (auto* t = dynamic_cast<T*>(s); t && t->GetData().INDEX == index) return t;
        return nullptr;
    }
    // Leaving for another app and coming back.
    void LeaveAndReturn() {
        Engine::Get().SetApplicationFocus(false);
        // One frame runs without focus, so the loss and the return don't fall within the same
        // frame.
        Frames(1);
        Engine::Get().SetApplicationFocus(true);
    }
    UIBasePopup* Popup() const { return GameManager::Instance()->GetObject<UIBasePopup>(); }
    // The node has to be active as well as the text equal, so a message left in a hidden popup
    // doesn't count as shown.
    bool PopupShows(const std::string& text) const {
        UIBasePopup* p = Popup();
        return p && p->GetNode()->ActiveSelf() && p->MessageLabel()->GetText() == text;
    }
    // Gives the first in-app mail, or null. The pointer leads into the DataManager's own mailbox,
    // so fetch it again after Reload, which destroys that instance.
    const MAIL_DATA* InAppMail() const {
        for (const MAIL_DATA& m : DataManager::Instance()->UserData().MAIL)
            if (m.TYPE == kMAIL_TYPE::InApp) return &m;
        return nullptr;
    }
    size_t Deliveries(int productId) const {
        const auto& all = DataManager::Instance()->GetPurchaseDeliveries();
        // Deliveries are keyed by the id as text, so 3101 is looked up as "3101". A product
        // without an entry counts as 0.
        auto it = all.find(std::to_string(productId));
        return it == all.end() ? 0 : it->second.size();
    }

    // Borrowed pointers to objects owned by Application and PlatformServices, valid while those
    // still hold them.
    RecordingDevice* device = nullptr;
    ScriptedAnalytics* analytics = nullptr;
};
#endif
