/*
 * Covers the shop's behaviour against a server: which entries each tab lists and in what order,
 * what the slots say, and how a touch turns into a delivery. Most cases sign in, install a table
 * with HoldShop(), open the shop and find slots by entry index. Follow entries open a page and are
 * delivered as mail once the player returns; purchases go through the store sheet and also arrive
 * as mail; a promotion adds its reward directly. Deliveries made along the way feed back into the
 * listing, where an entry that has reached its limit moves behind the available ones.
 */
#ifdef NM_HAVE_SERVER
#include "screens/ShopScreenFixture.h"

#include "engine/Input.h"
#include "engine/ui/UISprite.h"
#include "screens/MailText.h"
#include "screens/UIMail.h"
#include "screens/UIMailPopup.h"
#include "screens/UIMailSlot.h"
#include "screens/UIShopAdSlot.h"
#include "screens/UIShopItemSlot.h"
#include "screens/UIShopPackageSlot.h"
#include "screens/UIShopSpecialPopup.h"

namespace {
using UIShopTest = ShopScreenFixture;

// Tab numbers as the shop table stores them; a row with kPackage appears on the Package tab and
// one with kItem on the Item tab.
constexpr int kPackage = 1, kItem = 2;
const ITEM_DATA kClovers{Constants::kITEM_CLOVER, 30};
}  // namespace

TEST_F(UIShopTest, ListsOnlyActiveEntriesOfTheTabInsideTheirWindow) {
    SignInGuest();
    // Windows are built around NetworkManager's time in milliseconds, an hour being 3,600,000, so
    // the cases hold whenever the test runs.
    const int64_t now = NetworkManager::Instance()->GetCurrentUTCTime(), hour = 3600 * 1000;
    struct Case {
        const char* what;
        int64_t stdt, eddt;
        int active, tab;
        bool listed;
    };
    // A zero start or end leaves that side open. The last two rows have open windows, so they are
    // left out of the item tab by the active flag and the tab number alone.
    const std::vector<Case> cases = {
        {"open-ended", 0, 0, 1, kItem, true},
        {"inside its window", now - hour, now + hour, 1, kItem, true},
        {"only a start, passed", now - hour, 0, 1, kItem, true},
        {"only an end, ahead", 0, now + hour, 1, kItem, true},
        {"window over", now - 2 * hour, now - hour, 1, kItem, false},
        {"window not begun", now + hour, now + 2 * hour, 1, kItem, false},
        {"inactive", 0, 0, 0, kItem, false},
        {"on the other tab", 0, 0, 1, kPackage, false},
    };
    std::vector<SHOP_DATA> rows;
    for (size_t i = 0; i < cases.size(); ++i) {
        // A case's position gives its index, so case 0 becomes 3101 and case 7, the package-tab
        // row, becomes 3108, which is looked up at the end.
        SHOP_DATA d = Entry(3101 + int(i), cases[i].tab, int(i) + 1, {kClovers});
        d.STDT = cases[i].stdt, d.EDDT = cases[i].eddt, d.ACTIVE = cases[i].active;
        rows.push_back(d);
    }
    HoldShop(rows);
    UIShop* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    // The shop opens on the Package tab, so the tests about items switch tabs first.
    EXPECT_EQ(shop->GetTab(), UIShop::kTAB::Package);
    shop->OnBtnCashItem();
    EXPECT_EQ(shop->GetTab(), UIShop::kTAB::Item);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(SlotOf<UIShopItemSlot>(shop, 3101 + int(i)) != nullptr, cases[i].listed) << cases[i].what;
    // The other tab holds the package-tab entry, in a package slot.
    shop->OnBtnPackageItem();
    ASSERT_EQ(shop->Slots().size(), 1u);
    EXPECT_NE(SlotOf<UIShopPackageSlot>(shop, 3108), nullptr);
}

TEST_F(UIShopTest, TheSpecialPackageIsListedOnlyWhileItIsOnOffer) {
    SignInGuest();
    SHOP_DATA special = Entry(3302, kPackage, 2, {kClovers}, 1);
    // Makes the listing depend on the player's progress. Entry 3301 has no such condition and
    // serves as the control: it must be listed in every case.
    special.ACTIVE_CONDITION = 1;
    HoldShop({Entry(3301, kPackage, 1, {kClovers}), special});
    struct Case {
        int mainIndex, following, completeCount;
        bool listed;
    };
    // On offer from main index 4 to 6, and only with no following and no completed round. The last
    // two cases keep index 5, which is in range, and break one of the other conditions each.
    for (Case c : std::vector<Case>{{3, 0, 0, false}, {4, 0, 0, true}, {5, 0, 0, true}, {6, 0, 0, true},
                                    {7, 0, 0, false}, {5, 12, 0, false}, {5, 0, 1, false}}) {
        USER_DATA& u = DataManager::Instance()->MutableUserData();
        u.ROUND.MAIN_INDEX = c.mainIndex, u.FOLLOWING.INDEX = c.following, u.SYNTHESIS.COMPLETE_COUNT = c.completeCount;
        UIShop* shop = OpenShop();
        ASSERT_NE(shop, nullptr);
        EXPECT_NE(SlotOf<UIShopPackageSlot>(shop, 3301), nullptr);
        EXPECT_EQ(SlotOf<UIShopPackageSlot>(shop, 3302) != nullptr, c.listed)
            << "main index " << c.mainIndex << ", following " << c.following << ", rounds " << c.completeCount;
        // Each case needs a newly opened shop, because the user data is changed while the shop is
        // closed.
        shop->OnEscapeEvent();
        EXPECT_FALSE(GameManager::Instance()->HasKey<UIShop>());
    }
}

TEST_F(UIShopTest, SoldOutEntriesFollowTheAvailableOnesAndRemoveAdsIsSoldOutOnceOwned) {
    SignInGuest();
    DataManager* dm = DataManager::Instance();
    // The item is given without a delivery, so entry 3103 can be sold out only through ownership
    // and not through its limit of five.
    const Json owned = {{"3103", 1}};
    DataManager::ParseToItem(dm->MutableUserData().ITEM, &owned);
    dm->AddPurchaseDelivery("3102", 1);
    // These two calls count as two deliveries, one short of the limit of three on entry 3104.
    dm->AddPurchaseDelivery("3104", 1);
    dm->AddPurchaseDelivery("3104", 2);
    HoldShop({
        Entry(3101, kItem, 1, {kClovers}, 0),                                  // unlimited
        Entry(3102, kItem, 2, {kClovers}, 1),                                  // bought its one time
        Entry(3103, kItem, 3, {{Constants::kITEM_REMOVE_AD, 1}}, 5),           // owned, never bought here
        Entry(3104, kItem, 4, {kClovers}, 3),                                  // two of three
        Entry(3105, kItem, 5, {{Constants::kITEM_REMOVE_AD, 1}, kClovers}, 5), // more than remove-ads
        Entry(3106, kItem, 6, {{Constants::kITEM_REMOVE_AD, 1}}, 0),           // unlimited wins
    });
    UIShop* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    shop->OnBtnCashItem();
    // Names start with "A" for available or "B" for sold out, then the entry's two-digit order,
    // which puts sold-out entries last. Entry 3105 stays available because it also gives clovers,
    // and 3106 because a limit of zero means no limit, even for an item already owned.
    EXPECT_EQ(ShownOrder(shop), (std::vector<std::string>{"A_01", "A_04", "A_05", "A_06", "B_02", "B_03"}));
    EXPECT_TRUE(SlotOf<UIShopItemSlot>(shop, 3103)->IsSoldOutShown());
    EXPECT_FALSE(SlotOf<UIShopItemSlot>(shop, 3105)->IsSoldOutShown());

    // The third delivery of 3104 reaches its limit: a refresh moves it after the others.
    dm->AddPurchaseDelivery("3104", 3);
    GameManager::Instance()->Notify<UIShop>(UIShop::kNOTIFY::Refresh);
    // Only 3104 changes its name, from A_04 to B_04, and with it its place.
    EXPECT_EQ(ShownOrder(shop), (std::vector<std::string>{"A_01", "A_05", "A_06", "B_02", "B_03", "B_04"}));

    // Touching a sold-out entry only says so.
    SlotOf<UIShopItemSlot>(shop, 3102)->OnBtn();
    ASSERT_EQ(Toasts().size(), 1u);
    EXPECT_EQ(Toasts()[0]->m_LabelText->GetText(), Bundle(50010));
    // The sheet does not open within the touch itself, so a few frames must pass before its
    // absence means anything.
    Frames(2);
    EXPECT_EQ(GameManager::Instance()->GetObject<UIStoreSheet>(), nullptr);
}

TEST_F(UIShopTest, ItemSlotsDescribeTheirFirstItem) {
    SignInGuest();
    // Entry 3101 also holds two keys, yet its slot is expected to mention the clovers only.
    HoldShop({Entry(3101, kItem, 1, {kClovers, {Constants::kITEM_KEY, 2}}), Entry(3104, kItem, 2, {{Constants::kITEM_KEY, 10}}),
              Entry(3103, kItem, 3, {{Constants::kITEM_REMOVE_AD, 1}}, 1),
              Entry(Constants::kSHOP_TWITTER, kItem, 4, {{Constants::kITEM_CLOVER, 10}}, 1, 1)});
    UIShop* shop = OpenShop();
    shop->OnBtnCashItem();
    struct Case {
        int index;
        std::string name, desc;
    };
    // Remove-ads is the exception to "name and count": it has its own name and description. The
    // follow entry is named after the action and describes its reward.
    for (const Case& c : std::vector<Case>{{3101, "클로버 30개", "클로버 30개"}, {3104, "열쇠 10개", "열쇠 10개"},
                                           {3103, "광고 제거", "광고 없이 이야기만 즐기기"}, {3208, "트위터 팔로우", "클로버 10개"}}) {
        UIShopItemSlot* slot = SlotOf<UIShopItemSlot>(shop, c.index);
        ASSERT_NE(slot, nullptr) << c.index;
        EXPECT_EQ(slot->NameLabel()->GetText(), c.name);
        EXPECT_EQ(slot->DescLabel()->GetText(), c.desc);
        EXPECT_EQ(slot->ItemSprite()->spriteName, std::to_string(c.index));
    }
    // A follow entry shows its reward as the price, and that it is free.
    UIShopItemSlot* follow = SlotOf<UIShopItemSlot>(shop, 3208);
    EXPECT_EQ(follow->PriceLabel()->GetText(), "10");
    EXPECT_TRUE(follow->PriceLabel()->GetNode()->ActiveSelf());
    EXPECT_EQ(follow->PriceStatusLabel()->GetText(), Bundle(3008));
    UIShopItemSlot* store = SlotOf<UIShopItemSlot>(shop, 3101);
    EXPECT_FALSE(store->PriceLabel()->GetNode()->ActiveSelf());
    // No frame has run since the shop opened, so the store has not answered yet and the slot shows
    // the buy text, not a price.
    EXPECT_EQ(store->PriceStatusLabel()->GetText(), TextManager::Instance()->GetLocalText(UIShop::kTEXT_BUY));
}

TEST_F(UIShopTest, AFollowEntryWithALimitOfOneIsDeliveredOnReturnAndThenSoldOut) {
    SignInGuest();
    HoldShop({Entry(3101, kItem, 1, {kClovers}),
              Entry(Constants::kSHOP_TWITTER, kItem, 5, {{Constants::kITEM_CLOVER, 10}}, 1, 1)});
    UIShop* shop = OpenShop();
    shop->OnBtnCashItem();
    UIShopItemSlot* follow = SlotOf<UIShopItemSlot>(shop, 3208);
    ASSERT_NE(follow, nullptr);
    // Order 5 and still available; after the delivery the same slot is expected as B_05.
    EXPECT_EQ(follow->GetNode()->GetName(), "A_05");
    follow->OnBtn();
    EXPECT_EQ(device->m_ListOfURL, std::vector<std::string>{"https://twitter.example/nightmark"});
    follow->OnBtn();  // a second touch before coming back adds nothing
    EXPECT_EQ(device->m_ListOfURL.size(), 1u);
    Frames(3);
    EXPECT_EQ(DownloadManager::Instance()->QueueCount(), 0u);  // nothing until the player returns

    LeaveAndReturn();
    // The mail alone is not enough: waiting for idle traffic as well lets the message, the
    // delivery count and the sold-out mark settle before they are checked.
    ASSERT_TRUE(Until([&] { return InAppMail() != nullptr && Idle(); }));
    const MAIL_DATA* mail = InAppMail();
    EXPECT_EQ(mail->TITLE, Bundle(610013));
    EXPECT_EQ(mail->MESSAGE, Bundle(610014));
    ASSERT_EQ(mail->REWARD.size(), 1u);
    EXPECT_EQ(mail->REWARD[0].INDEX, Constants::kITEM_CLOVER);
    EXPECT_EQ(mail->REWARD[0].QTY, 10);
    EXPECT_EQ(DataManager::Instance()->UserData().MAIL.size(), 1u);  // one delivery for two touches
    EXPECT_TRUE(PopupShows(MailText::Format(Bundle(50003), {Bundle(3208)})));
    EXPECT_TRUE(Popup()->IsConfirmShown());
    // The delivery is counted while the reward still waits in the mail, so the limit applies
    // before the player claims anything.
    EXPECT_EQ(Deliveries(3208), 1u);
    EXPECT_TRUE(follow->IsSoldOutShown());
    EXPECT_EQ(ShownOrder(shop), (std::vector<std::string>{"A_01", "B_05"}));
    // The items wait in the mailbox; nothing is counted yet.
    EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_CLOVER), 0);

    follow->OnBtn();
    ASSERT_EQ(Toasts().size(), 1u);
    EXPECT_EQ(Toasts()[0]->m_LabelText->GetText(), Bundle(50010));
    EXPECT_EQ(device->m_ListOfURL.size(), 1u);
    LeaveAndReturn();  // the listener is gone: nothing more is sent
    Frames(3);
    EXPECT_EQ(DownloadManager::Instance()->QueueCount(), 0u);

    // The server kept the delivery: after the next sign-in the entry is still sold out.
    shop->OnEscapeEvent();
    // Fetches the user data again, so the count below comes from the server and not from what the
    // earlier delivery left in memory.
    Reload(1);
    EXPECT_EQ(Deliveries(3208), 1u);
    shop = OpenShop();
    shop->OnBtnCashItem();
    EXPECT_TRUE(SlotOf<UIShopItemSlot>(shop, 3208)->IsSoldOutShown());
}

TEST_F(UIShopTest, AFollowTouchedBeforeTheShopClosedIsStillDelivered) {
    SignInGuest();
    HoldShop({Entry(Constants::kSHOP_FACEBOOK, kItem, 6, {{Constants::kITEM_KEY, 3}}, 1, 1)});
    UIShop* shop = OpenShop();
    shop->OnBtnCashItem();
    SlotOf<UIShopItemSlot>(shop, 3209)->OnBtn();
    EXPECT_EQ(device->m_ListOfURL, std::vector<std::string>{"https://facebook.example/nightmark"});
    // The shop is closed between the touch and the return, so the delivery must not depend on the
    // shop or its slots being alive.
    shop->OnEscapeEvent();
    Frames(1);
    LeaveAndReturn();
    ASSERT_TRUE(Until([&] { return InAppMail() != nullptr && Idle(); }));
    EXPECT_EQ(InAppMail()->REWARD[0].INDEX, Constants::kITEM_KEY);
    EXPECT_EQ(Deliveries(3209), 1u);
}

TEST_F(UIShopTest, APromotionIsRewardedOnceAndNotListedAgain) {
    SignInGuest();
    BASE_AD_DATA moon;
    moon.AOS_URL = "market://details?id=com.example.moonpuzzle";
    moon.IMAGE_NAME = "AD_MOONPUZZLE";
    moon.AOS_SCHEME = "com.example.moonpuzzle";
    moon.ITEM_CODE = Constants::kITEM_CLOVER;
    moon.ITEM_QTY = 20;
    // Plays the part of the reward record: the NetworkManager hook adds to it, and the promotions
    // hook stops offering the game once its key is there.
    std::set<std::string> rewarded;
    auto escape = [](std::string s) {
        // The loop ends because the replacement contains no dot. "com.example.moonpuzzle" becomes
        // "com%2Eexample%2Emoonpuzzle".
        for (size_t at; (at = s.find('.')) != std::string::npos;) s.replace(at, 1, "%2E");
        return s;
    };
    UIShop::GetHooks().escapeScheme = escape;
    UIShop::GetHooks().availablePromotions = [&] {
        // The lookup uses the escaped scheme, because the reward is recorded under escaped keys;
        // the plain one would never match and the promotion would be offered again.
        return rewarded.count(escape(moon.AOS_SCHEME)) ? std::vector<BASE_AD_DATA>{} : std::vector<BASE_AD_DATA>{moon};
    };
    NetworkManager::GetHooks().addCrossPromotionRewarded = [&](const Json* node) {
        for (auto it = node->begin(); it != node->end(); ++it) rewarded.insert(it.key());
    };
    HoldShop({Entry(3101, kItem, 1, {kClovers}), Entry(3102, kItem, 2, {kClovers}, 1)});
    DataManager::Instance()->AddPurchaseDelivery("3102", 1);
    UIShop* shop = OpenShop();
    shop->OnBtnCashItem();
    // The promotion comes first, then the available entries, then the sold-out ones.
    EXPECT_EQ(ShownOrder(shop), (std::vector<std::string>{"0", "A_01", "B_02"}));
    UIShopAdSlot* ad = nullptr;
    // Slots() holds base pointers, and the cast picks out the promotion's slot among the item
    // slots.
    for (UIBaseShopSlot* s : shop->Slots())
        if (auto* a = dynamic_cast<UIShopAdSlot*>(s)) ad = a;
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->RewardLabel()->GetText(), "20");
    EXPECT_EQ(ad->ItemSprite()->spriteName, "AD_MOONPUZZLE");
    EXPECT_FALSE(ad->IsSoldOutShown());

    // The second touch comes before the player has left the app and must not open the page again.
    ad->OnBtn();
    ad->OnBtn();
    EXPECT_EQ(device->m_ListOfURL, (std::vector<std::string>{moon.AOS_URL}));
    LeaveAndReturn();
    ASSERT_TRUE(Until([&] { return ad->IsSoldOutShown() && Idle(); }));
    // Unlike a follow or a purchase, the reward is in the item count at once, with no mail to
    // claim. A second request would have made it 40.
    EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_CLOVER), 20);  // asked for once
    EXPECT_TRUE(rewarded.count("com%2Eexample%2Emoonpuzzle"));
    ASSERT_FALSE(analytics->events.empty());
    EXPECT_EQ(analytics->events.back().name, "PromotionShop");

    // The mark survives a refresh, touching it does nothing, and the next opening of the tab
    // no longer lists it.
    GameManager::Instance()->Notify<UIShop>(UIShop::kNOTIFY::Refresh);
    EXPECT_TRUE(ad->IsSoldOutShown());
    ad->OnBtn();
    EXPECT_EQ(device->m_ListOfURL.size(), 1u);
    // Changing tabs rebuilds the list and asks for the promotions again, while a refresh keeps the
    // slots it has. That is why the marked slot disappears only here.
    shop->OnBtnPackageItem();
    shop->OnBtnCashItem();
    EXPECT_EQ(ShownOrder(shop), (std::vector<std::string>{"A_01", "B_02"}));
}

TEST_F(UIShopTest, APurchaseThroughTheStandInStoreArrivesAsMail) {
    SignInGuest();
    HoldShop({Entry(3101, kItem, 1, {kClovers}), Entry(3301, kPackage, 1, {kClovers, {Constants::kITEM_KEY, 5}})});
    UIShop* shop = OpenShop();
    auto sheet = [] { return GameManager::Instance()->GetObject<UIStoreSheet>(); };

    // Cancelled at the sheet: nothing is sent.
    SlotOf<UIShopPackageSlot>(shop, 3301)->OnBtn();
    ASSERT_TRUE(Until([&] { return sheet() != nullptr; }));
    EXPECT_EQ(sheet()->ProductLabel()->GetText(), Bundle(3301));
    // The shop stays the top layer under the sheet, but the back key goes to the sheet.
    EXPECT_TRUE(GameManager::Instance()->IsTop<UIShop>());
    // The scripted input is a local object, so the engine's source is set back to null once the
    // key has been handled.
    ScriptedInput keys;
    Engine::Get().SetInputSource(&keys);
    keys.Back();
    Frames(2);
    Engine::Get().SetInputSource(nullptr);
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_TRUE(GameManager::Instance()->HasKey<UIShop>());
    // A few more frames give a purchase request time to appear, so the empty queue shows that
    // cancelling sent nothing.
    Frames(3);
    EXPECT_EQ(DownloadManager::Instance()->QueueCount(), 0u);
    EXPECT_EQ(Deliveries(3301), 0u);

    SlotOf<UIShopPackageSlot>(shop, 3301)->OnBtn();
    ASSERT_TRUE(Until([&] { return sheet() != nullptr; }));
    sheet()->OnBtnBuy();
    ASSERT_TRUE(Until([&] { return InAppMail() != nullptr && Idle(); }));
    EXPECT_EQ(InAppMail()->MESSAGE, TextManager::Instance()->GetLocalText(UIShop::kTEXT_PURCHASE_MAIL));
    // The package's clovers and keys come in a single mail, not one mail for each item.
    EXPECT_EQ(InAppMail()->REWARD.size(), 2u);
    EXPECT_EQ(Deliveries(3301), 1u);
    EXPECT_TRUE(PopupShows(MailText::Format(Bundle(50003), {Bundle(3301)})));
    Popup()->OnBtnConfirm();

    // Claimed in the mailbox like any other mail.
    shop->OnEscapeEvent();
    GameManager::Instance()->Push<UIMail>(Constants::kPREFAB_UI_MAIL);
    UIMail* mailbox = GameManager::Instance()->GetObject<UIMail>();
    ASSERT_TRUE(Until([&] { return mailbox->IsContentShown() && Idle(); }));
    ASSERT_EQ(mailbox->Slots().size(), 1u);
    EXPECT_FALSE(mailbox->Slots()[0]->ExpireLabel()->GetNode()->ActiveSelf());  // InApp mail never expires
    mailbox->OnBtnObtainAll();
    GameManager::Instance()->GetObject<UIMailPopup>()->OnBtnConfirm();
    // The items are counted only after the mail is claimed: five keys and thirty clovers, exactly
    // what entry 3301 holds.
    ASSERT_TRUE(Until([&] { return DataManager::Instance()->GetItemCount(Constants::kITEM_KEY) == 5 && Idle(); }));
    EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_CLOVER), 30);

    // The server recorded the delivery with the store's transaction id.
    Reload(1);
    EXPECT_EQ(Deliveries(3301), 1u);
}

// The price is the store's: its answer to the shop's product query labels the store entries,
// and its sheet names it again; an entry it lists no price for still invites the touch.
TEST_F(UIShopTest, StoreEntriesShowTheStoresPriceOnTheSlotAndOnItsSheet) {
    SignInGuest();
    HoldShop({Entry(3101, kItem, 1, {kClovers}), Entry(3104, kItem, 2, {{Constants::kITEM_KEY, 10}}),
              Entry(Constants::kSHOP_TWITTER, kItem, 3, {{Constants::kITEM_CLOVER, 10}}, 1, 1),
              Entry(3301, kPackage, 1, {kClovers, {Constants::kITEM_KEY, 5}})});
    const std::string buy = TextManager::Instance()->GetLocalText(UIShop::kTEXT_BUY);
    UIShop* shop = OpenShop();
    UIShopPackageSlot* package = SlotOf<UIShopPackageSlot>(shop, 3301);
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(package->PriceStatusLabel()->GetText(), buy) << "until the store has answered";
    // The store's answer to the product query arrives with the next frame, and the slot that is
    // already shown must be relabelled.
    Frames(1);
    EXPECT_EQ(package->PriceStatusLabel()->GetText(), "₩3,900");
    shop->OnBtnCashItem();
    struct Case {
        int index;
        std::string status;
    };
    // The store names no price for 3104, so it keeps the buy text. The Twitter entry is not sold
    // by the store and shows its own status text.
    for (const Case& c : std::vector<Case>{{3101, "₩1,900"}, {3104, buy}, {Constants::kSHOP_TWITTER, Bundle(3008)}}) {
        ASSERT_NE(SlotOf<UIShopItemSlot>(shop, c.index), nullptr) << c.index;
        EXPECT_EQ(SlotOf<UIShopItemSlot>(shop, c.index)->PriceStatusLabel()->GetText(), c.status) << c.index;
    }

    auto sheet = [] { return GameManager::Instance()->GetObject<UIStoreSheet>(); };
    // Here the status is the price line on the sheet. It is empty for 3104, and the label must
    // then be hidden instead of left blank.
    for (const Case& c : std::vector<Case>{{3101, "₩1,900"}, {3104, ""}}) {
        SlotOf<UIShopItemSlot>(shop, c.index)->OnBtn();
        ASSERT_TRUE(Until([&] { return sheet() != nullptr; }));
        EXPECT_EQ(sheet()->ProductLabel()->GetText(), Bundle(c.index));
        EXPECT_EQ(sheet()->PriceLabel()->GetText(), c.status);
        EXPECT_EQ(sheet()->PriceLabel()->GetNode()->ActiveSelf(), !c.status.empty()) << "no price line without a price";
        // Without this the first sheet would still be open, and the next round's wait would find
        // it at once and compare the wrong product.
        sheet()->OnBtnCancel();
    }

    // A shop closed before the store answers is left alone.
    shop->OnEscapeEvent();
    // Opened and closed without a frame in between, so the query is still unanswered when the shop
    // goes. The two frames then let the answer arrive with no shop to label, and it must not bring
    // one back.
    shop = OpenShop();
    shop->OnEscapeEvent();
    Frames(2);
    EXPECT_FALSE(GameManager::Instance()->HasKey<UIShop>());
}

TEST_F(UIShopTest, OpenedByTypeNameFromTheTopBarAndTheLobbysOffer) {
    SignInGuest();
    HoldShop({Entry(3302, kPackage, 2, {kClovers}, 1)});
    GameManager* gm = GameManager::Instance();
    // Pushed by its type name, as a caller does that knows the popup only as a string. The
    // templated lookups below must find the same object.
    gm->PushTypeName("UIShopSpecialPopup", Constants::kPREFAB_UI_SHOP_SPECIAL_POPUP);
    ASSERT_NE(gm->FindTypeName("UIShopSpecialPopup"), nullptr);
    // Declined with the back key.
    gm->GetObject<UIShopSpecialPopup>()->OnEscapeEvent();
    EXPECT_FALSE(gm->HasKeyTypeName("UIShopSpecialPopup"));
    ASSERT_FALSE(analytics->events.empty());
    // Declining and accepting are logged as separate events, ending in N and Y.
    EXPECT_EQ(analytics->events.back().name, "BannerShopConditionN");
    // Taken: the popup gives way to the shop.
    gm->PushTypeName("UIShopSpecialPopup", Constants::kPREFAB_UI_SHOP_SPECIAL_POPUP);
    // The popup closes as part of this call, so its pointer is not kept. No frame runs before the
    // checks: the shop must already be the top layer.
    gm->GetObject<UIShopSpecialPopup>()->OnBtn();
    EXPECT_EQ(analytics->events.back().name, "BannerShopConditionY");
    EXPECT_FALSE(gm->HasKeyTypeName("UIShopSpecialPopup"));
    ASSERT_NE(gm->FindTypeName("UIShop"), nullptr);
    EXPECT_TRUE(gm->IsTop<UIShop>());
    // The back key closes the shop and its slots go back to their pool.
    EXPECT_EQ(gm->GetObject<UIShop>()->Slots().size(), 1u);
    gm->GetObject<UIShop>()->OnEscapeEvent();
    EXPECT_FALSE(gm->HasKeyTypeName("UIShop"));
    // The package slot the shop was using is now idle in its pool, ready for the next opening.
    EXPECT_EQ(PoolManager::Instance()->IdleCount("UIShopPackageSlot"), 1);
}
#endif
