// The promotion table, its rewarded list, the story's interstitial page and the quit popup.
#include "services/AdsFixture.h"
#include "services/UIInterstitialAd.h"
#include "services/UIQuitBanner.h"
#include "services/UIQuitPopup.h"
#include "engine/Device.h"
#include "engine/ui/UITexture.h"

using namespace ads_test;

namespace {
// Covers the promotion list and the two screens built on it. Opened links are recorded instead of
// followed, and installed apps are set by hand on the host.
class CrossPromotionTest : public AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        auto device = std::make_unique<RecordingDevice>();
        // Taken before the device is handed over. Moving the unique_ptr does not move the device
        // itself, so the pointer stays good for as long as that device is installed.
        urls = &device->m_ListOfURL;
        Application::SetDevice(std::move(device));
    }
    std::vector<std::string> Schemes(const std::vector<BASE_AD_DATA>& list) const {
        std::vector<std::string> out;
        for (const auto& d : list) out.push_back(d.AOS_SCHEME);
        return out;
    }
    std::vector<std::string>* urls = nullptr;
};
}  // namespace

// The server record uses package names as keys, and these must not contain dots, so a dot becomes
// %2E. Letters, digits, hyphens and underscores stay as they are. A space ends up as %2B just like
// a plus sign, and a character outside ASCII is written byte by byte from its UTF-8 form.
TEST(CrossPromotionEscape, PackageNamesBecomeKeysWithoutDots) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"com.example.moonpuzzle", "com%2Eexample%2Emoonpuzzle"},
        {"com.example.moon_puzzle-2", "com%2Eexample%2Emoon_puzzle-2"},
        {"a b+c", "a%2Bb%2Bc"},
        {"x/y?z=1&w", "x%2Fy%3Fz%3D1%26w"},
        {"달", "%EB%8B%AC"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CrossPromotionManager::EscapeURL(c.in), c.out) << c.in;
}

TEST_F(CrossPromotionTest, AvailableEntriesLeaveOutRewardedAndInstalledApps) {
    ASSERT_EQ(cross->GetList().size(), 2u);
    EXPECT_EQ(Schemes(cross->GetAvailableList()), (std::vector<std::string>{"com.example.moonpuzzle", "com.example.harborcafe"}));
    // Rewarded in an earlier run: known after login from the escaped keys of the record.
    DataManager::Instance()->SetUserData(R"({"CROSS_PROMOTION": {"com%2Eexample%2Emoonpuzzle": 1700000000000}})");
    // The record holds the escaped key while the question uses the plain package name, so the
    // lookup has to escape it first.
    EXPECT_TRUE(cross->HasReward("com.example.moonpuzzle"));
    EXPECT_EQ(Schemes(cross->GetAvailableList()), std::vector<std::string>{"com.example.harborcafe"});
    // Installed apps are never offered; the interstitial draws among those not installed.
    host->installed = {"com.example.harborcafe"};
    EXPECT_TRUE(cross->GetAvailableList().empty());
    // The moon puzzle is already rewarded and is still drawn: the draw looks only at installed
    // apps, whereas the available list also leaves out rewarded ones.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(cross->RandomNotInstalledData()->AOS_SCHEME, "com.example.moonpuzzle");
    host->installed.insert("com.example.moonpuzzle");
    EXPECT_FALSE(cross->RandomNotInstalledData());
    EXPECT_EQ(cross->GetList().size(), 2u) << "the whole table stays for the quit popup";
    // The next login forgets the earlier list.
    DataManager::Instance()->SetUserData(R"({"CROSS_PROMOTION": {}})");
    EXPECT_FALSE(cross->HasReward("com.example.moonpuzzle"));
    // A missing table: nothing listed, nothing drawn.
    cross->DisposeScheme();
    // The old entries are disposed of first, so an empty result shows that the missing table added
    // nothing.
    cross->Initialization(kBUNDLE::Scripts, "Scripts/NO_SUCH_TABLE", ".json");
    host->installed.clear();
    EXPECT_TRUE(cross->GetAvailableList().empty());
    EXPECT_FALSE(cross->RandomNotInstalledData());
}

TEST_F(CrossPromotionTest, DrawIsUniformAmongAppsNotInstalled) {
    std::map<std::string, int> seen;
    // An even draw gives about 200 each with a standard deviation of 10, so the limit of 140 lies
    // six deviations below. A fair draw practically never fails it, while a clearly lopsided one
    // does.
    for (int i = 0; i < 400; ++i) ++seen[cross->RandomNotInstalledData()->AOS_SCHEME];
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& [scheme, n] : seen) EXPECT_GT(n, 140) << scheme;
}

TEST_F(CrossPromotionTest, OpenPromotionCallsBackWhenTheGameRegainsFocus) {
    int back = 0;
    cross->OpenPromotion(cross->GetList()[0], [&] { ++back; });
    EXPECT_EQ(*urls, std::vector<std::string>{"market://details?id=com.example.moonpuzzle"});
    // Losing focus is the store coming up and must not count as the return. The callback is used
    // up by the first regain, so the second round leaves the count at 1.
    gm->OnApplicationFocus(false);
    EXPECT_EQ(back, 0);
    gm->OnApplicationFocus(true);
    gm->OnApplicationFocus(false);
    gm->OnApplicationFocus(true);
    EXPECT_EQ(back, 1);
}

TEST_F(CrossPromotionTest, InterstitialPageFillsTheScreenOpensTheStoreAndClosesIntoTheStory) {
    // The main index has to be above 3, so 0, 2 and 3 show no page and 4 does. The rate of 100
    // keeps chance out of it.
    DataManager::Instance()->SetValueTable({{Constants::kIVALUE_INTERSTITIAL_AD_MIN_SCEN_NUMBER, 3}, {Constants::kIVALUE_INTERSTITIAL_AD_RATE, 100}});
    ScriptManager* sm = ScriptManager::Instance();
    int continued = 0;
    for (int mainIndex : {0, 2, 3}) {
        User().ROUND.MAIN_INDEX = mainIndex;
        // Without a page the story must go on at once, so each of the three refused calls runs its
        // callback, which gives the 3 checked below.
        sm->ShowInterstitialAd([&] { ++continued; });
        EXPECT_FALSE(gm->HasKey<UIInterstitialAd>()) << "main index " << mainIndex;
    }
    EXPECT_EQ(continued, 3);
    User().ROUND.MAIN_INDEX = 4;
    sm->ShowInterstitialAd([&] { ++continued; });
    UIInterstitialAd* page = gm->GetObject<UIInterstitialAd>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(continued, 3) << "the story waits for the page";
    EXPECT_TRUE(gm->IsTop<UIInterstitialAd>());
    ASSERT_TRUE(page->Texture()->mainTexture);
    EXPECT_FLOAT_EQ(page->Texture()->width, 720);
    EXPECT_FLOAT_EQ(page->Texture()->height, 1280);
    // A touch opens the store; coming back logs the promotion once, with its install state.
    std::string scheme = page->Data().AOS_SCHEME;
    Tap({0, -300});
    ASSERT_EQ(urls->size(), 1u);
    EXPECT_EQ(urls->back(), page->Data().AOS_URL);
    // Set after the touch and before the focus returns, as if the player had installed the app in
    // the store. The logged 'Y' shows that the state is read on the way back.
    host->installed = {scheme};
    gm->OnApplicationFocus(false);
    gm->OnApplicationFocus(true);
    gm->OnApplicationFocus(true);
    ASSERT_EQ(EventNames(), std::vector<std::string>{"PromotionShop"});
    // Index 1 is the DOWNLOAD parameter, which follows NAME.
    EXPECT_EQ(std::get<std::string>(analytics->events[0].params.at(1).value), "Y");
    EXPECT_EQ(Pending(), 0u) << "no reward for the page";
    // The back key closes it and the story continues.
    page->OnEscapeEvent();
    Frames(1);
    EXPECT_FALSE(gm->HasKey<UIInterstitialAd>());
    EXPECT_EQ(continued, 4);
    // Every app installed: no page.
    host->installed = {"com.example.moonpuzzle", "com.example.harborcafe"};
    sm->ShowInterstitialAd([&] { ++continued; });
    EXPECT_FALSE(gm->HasKey<UIInterstitialAd>());
    EXPECT_EQ(continued, 5);
}

TEST_F(CrossPromotionTest, QuitPopupListsEveryPromotionAndReturnsItsRows) {
    // One app is marked as installed to show that this popup uses the whole table and not the
    // available list.
    host->installed = {"com.example.harborcafe"};
    UIQuitPopup::Open();
    UIQuitPopup* quit = gm->GetObject<UIQuitPopup>();
    ASSERT_NE(quit, nullptr);
    ASSERT_EQ(quit->Rows().size(), 2u) << "installed apps are listed too";
    for (size_t i = 0; i < 2; ++i) {
        UIQuitBanner* row = quit->Rows()[i];
        EXPECT_EQ(row->Data().AOS_SCHEME, cross->GetList()[i].AOS_SCHEME);
        // Rows go downwards in steps of 220: the first sits at 275 and the second at 55.
        EXPECT_FLOAT_EQ(row->GetNode()->localPosition.y, 275.0f - 220.0f * i);
        EXPECT_FLOAT_EQ(row->GetNode()->localPosition.x, 0);
        ASSERT_TRUE(row->Texture()->mainTexture);
        EXPECT_FLOAT_EQ(row->Texture()->width, 620) << "pixel-perfect";
        EXPECT_TRUE(row->GetNode()->ActiveSelf());
    }
    // A row's touch logs the promotion and opens its store page.
    Vector3 p = quit->Rows()[1]->GetNode()->WorldPosition();
    Tap({p.x, p.y});
    EXPECT_EQ(EventNames(), std::vector<std::string>{"PromotionEnd"});
    EXPECT_EQ(*urls, std::vector<std::string>{"market://details?id=com.example.harborcafe"});
    // The back key closes it; the rows go back to their pool for the next opening.
    GameManager::Instance()->GetTopLayer()->OnEscapeEvent();
    Frames(1);
    EXPECT_FALSE(gm->HasKey<UIQuitPopup>());
    // Both rows are back in the pool, and the next opening takes the same two out again, leaving
    // none idle.
    EXPECT_EQ(PoolManager::Instance()->IdleCount(UIQuitBanner::StaticTypeName()), 2);
    EXPECT_FALSE(Engine::Get().QuitRequested());
    // Exit runs the callback, then quits.
    gm->Push<UIQuitPopup>(
        [](UIQuitPopup* q) { q->UpdateUI(CrossPromotionManager::Instance()->GetList(), [] { Application::OpenURL("callback"); }); },
        Constants::kPREFAB_UI_QUIT);
    EXPECT_EQ(PoolManager::Instance()->IdleCount(UIQuitBanner::StaticTypeName()), 0) << "the same rows again";
    gm->GetObject<UIQuitPopup>()->OnBtnExit();
    EXPECT_EQ(urls->back(), "callback");
    EXPECT_TRUE(Engine::Get().QuitRequested());
}

TEST_F(CrossPromotionTest, RewardRequestIsSentOnceAndRecordsTheEscapedName) {
    const BASE_AD_DATA& moon = cross->GetList()[0];
    // The callback may be null when the caller has nothing to do after the reward.
    EXPECT_TRUE(cross->ReqReward(moon, nullptr));
    EXPECT_FALSE(cross->ReqReward(moon, nullptr)) << "one on its way already";
    EXPECT_EQ(Pending(), 1u);
    // Stands for the server's answer, which does not come in this test. The plain name goes in and
    // the escaped one is what the list keeps.
    cross->AddRewarded(std::string("com.example.moonpuzzle"));
    EXPECT_EQ(cross->CompleteSchemes(), std::vector<std::string>{"com%2Eexample%2Emoonpuzzle"});
    // Refused now because of the rewarded list, where the earlier refusal came from the request
    // still being open.
    EXPECT_FALSE(cross->ReqReward(moon, nullptr)) << "rewarded";
}
