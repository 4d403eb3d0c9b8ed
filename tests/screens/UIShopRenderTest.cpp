/*
 * Walks through the shop screens in one continuous session and saves a headless screenshot at each
 * stop: the special offer, both tabs, the sold-out end of the list, the store sheet and the
 * mailbox. Each step starts from the state the previous one left, so the order matters: the follow
 * and the purchase made on the way are what later fill the mailbox. Most shots are also checked by
 * counting pixels of a colour inside a rectangle, with lower bounds instead of exact images.
 */
#ifdef NM_HAVE_SERVER
#include "support/FramePixels.h"
#include "screens/ShopScreenFixture.h"

#include "engine/FileUtil.h"
#include "engine/render/Font.h"
#include "engine/render/SDLRenderer.h"
#include "engine/ui/UIScrollView.h"
#include "screens/UIMail.h"
#include "screens/UIMailPopup.h"
#include "screens/UIShopAdSlot.h"
#include "screens/UIShopItemSlot.h"
#include "screens/UIShopPackageSlot.h"
#include "screens/UIShopSpecialPopup.h"

namespace {
// The shop on the sample content as the build makes it: its table, its pictures, its texts.
class UIShopRenderTest : public ShopScreenFixture {
protected:
    // The two skips come before any bundle is loaded, and a skip in SetUp keeps the test body from
    // running. ResourceManager is initialized before the bundles are handed over to BundleManager,
    // which then owns them.
    void SetUp() override {
        ShopScreenFixture::SetUp();
        const std::string content = Application::GeneratedResourcePath() + "/../content/AOS/1/";
        if (!FileUtil::Exists(content + "atlas")) GTEST_SKIP() << "the sample content is not built";
        if (!Font::Available()) GTEST_SKIP() << "fonts-nanum is not installed";
        ResourceManager::Instance()->Initialization("Assets/Editor Default Resources/BundleResources/", true);
        for (const char* name : {"scripts", "atlas"}) {
            std::string error;
            auto bundle = AssetBundle::FromFile(name, content + name, &error);
            ASSERT_NE(bundle, nullptr) << error;
            BundleManager::Instance()->HoldBundle(std::move(bundle));
        }
        ASSERT_TRUE(renderer.Open({true, 1, "test"}));
        GameManager::Instance()->SetDefaultScreenSize(720, 1280);
    }
    // Returns the path even when saving failed, because a fatal assertion cannot be used in a
    // function that returns a value. The failure is still reported.
    std::string Shot(const std::string& name) {
        Frames(30);  // past the busy overlay
        renderer.Render();
        std::string path = ShotPath(name);
        EXPECT_TRUE(renderer.SaveScreenshot(path));
        return path;
    }
    SDLRenderer renderer;
};
}  // namespace

TEST_F(UIShopRenderTest, HeadlessFramesOfEveryShopScreen) {
    SignInGuest();
    DataManager::Instance()->MutableUserData().ROUND.MAIN_INDEX = 4;  // the special package is on offer
    BASE_AD_DATA moon;
    moon.AOS_URL = "market://details?id=com.example.moonpuzzle";
    moon.IMAGE_NAME = "AD_MOONPUZZLE";
    moon.AOS_SCHEME = "com.example.moonpuzzle";
    moon.ITEM_CODE = Constants::kITEM_CLOVER;
    moon.ITEM_QTY = 20;
    // The hook holds its own copy of the promotion, so it does not depend on this function's
    // locals.
    UIShop::GetHooks().availablePromotions = [moon] { return std::vector<BASE_AD_DATA>{moon}; };

    GameManager::Instance()->PushTypeName("UIShopSpecialPopup", Constants::kPREFAB_UI_SHOP_SPECIAL_POPUP);
    auto* offer = GameManager::Instance()->GetObject<UIShopSpecialPopup>();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->NameLabel()->GetText(), "새벽 특별 패키지");
    std::string popup = Shot("shop-special-popup");
    // The rectangle is x, y, width, height on the 720 by 1280 screen.
    EXPECT_GT(CountPixels(popup, {60, 420, 600, 240}, AmberPixel), 500);  // the banner's ribbon and frame

    offer->OnBtn();
    UIShop* shop = GameManager::Instance()->GetObject<UIShop>();
    ASSERT_NE(shop, nullptr);
    ASSERT_EQ(shop->Slots().size(), 2u);  // both packages while the special one is on offer
    std::string packages = Shot("shop-packages");
    EXPECT_GT(CountPixels(packages, {40, 220, 640, 500}, AmberPixel), 1000);

    // The items tab after following the Twitter page once: its entry is sold out and last.
    shop->OnBtnCashItem();
    auto* twitter = SlotOf<UIShopItemSlot>(shop, Constants::kSHOP_TWITTER);
    ASSERT_NE(twitter, nullptr);
    twitter->OnBtn();
    // The follow is delivered when the player comes back to the app, so without this step the wait
    // below would time out.
    LeaveAndReturn();
    ASSERT_TRUE(Until([&] { return twitter->IsSoldOutShown() && Idle(); }));
    // Closes the delivery message so that it does not cover the list in the next shot.
    Popup()->OnBtnConfirm();
    // "0" is the promotion, "A" marks available entries and "B" sold-out ones, followed by the
    // entry's order. The Twitter entry is fifth by order but comes last as B_05.
    EXPECT_EQ(ShownOrder(shop), (std::vector<std::string>{"0", "A_01", "A_02", "A_03", "A_04", "A_06", "B_05"}));
    std::string items = Shot("shop-items");
    // Amber price boxes down the right-hand side.
    EXPECT_GT(CountPixels(items, {520, 200, 180, 800}, AmberPixel), 3000);

    // Scrolled to the end: the sold-out entry under its mark.
    if (Node* view = shop->GetNode()->Find("Root/ScrollView")) {
        auto* scroll = view->GetComponent<UIScrollView>();
        ASSERT_NE(scroll, nullptr);
        scroll->MoveRelative({0, 600});
        // The move may go past the end of the list; this pulls the view back to its limit, so the
        // shot shows the true end.
        scroll->RestrictWithinBounds();
    }
    std::string end = Shot("shop-items-sold-out");
    // World y is zero at the middle of the 1280 px screen and grows upwards, while picture rows
    // grow downwards. A slot at world y -200 lands on row 840, and the rectangle then covers rows
    // 820 to 859.
    float y = 640 - SlotOf<UIShopItemSlot>(shop, Constants::kSHOP_TWITTER)->GetNode()->WorldPosition().y;
    EXPECT_GT(CountPixels(end, {60, int(y) - 20, 300, 40}, InkPixel), 3000);  // dimmed under the mark

    SlotOf<UIShopItemSlot>(shop, 3103)->OnBtn();
    ASSERT_TRUE(Until([] { return GameManager::Instance()->GetObject<UIStoreSheet>() != nullptr; }));
    std::string sheet = Shot("shop-store-sheet");
    EXPECT_GT(CountPixels(sheet, {40, 800, 640, 400}, AmberPixel), 500);
    GameManager::Instance()->GetObject<UIStoreSheet>()->OnBtnBuy();
    // Waits for the delivery and for the traffic to end, so the message is there to confirm and
    // the mail is ready to be listed.
    ASSERT_TRUE(Until([&] { return Deliveries(3103) == 1 && Idle(); }));
    Popup()->OnBtnConfirm();

    // Both deliveries in the mailbox; the purchase's attachment is the remove-ads item.
    shop->OnEscapeEvent();
    GameManager::Instance()->Push<UIMail>(Constants::kPREFAB_UI_MAIL);
    UIMail* mailbox = GameManager::Instance()->GetObject<UIMail>();
    ASSERT_TRUE(Until([&] { return mailbox->IsContentShown() && Idle(); }));
    // One mail from the Twitter follow and one from the purchase of 3103.
    ASSERT_EQ(mailbox->Slots().size(), 2u);
    Shot("shop-mailbox");
    mailbox->OnBtnObtainAll();
    Shot("shop-mail-attachments");
}
#endif
