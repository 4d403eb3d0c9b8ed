// The two ad managers on the simulated networks: every outcome of a rewarded video, the
// banner, the interstitial and both offerwalls, as the settings make the networks answer.
#include "services/AdsFixture.h"
#include "core/DeploymentSettings.h"
#include "engine/FileUtil.h"

using namespace ads_test;

namespace {
using State = IronSourceManager::kSTATE;

// Drives the ad managers against local networks whose delays and failures come from settings. The
// indicator list records each switch of the loading indicator in order, so {true, false} means on
// once and off once.
class AdvertisementTest : public AdsFixture {
protected:
    // A fresh network answering after `s`, with the manager registered on it.
    void UseNetwork(const AdSimulationSettings& s) {
        // The raw pointer is taken before the move, since PlatformServices owns the network
        // afterwards. Reassigning ads matters: the fixture's old pointer belongs to the network
        // being replaced.
        auto a = std::make_unique<LocalAdNetwork>(s);
        ads = a.get();
        PlatformServices::SetAds(std::move(a));
        // Run again so that the manager is registered on the new network; its answers would
        // otherwise not reach the manager.
        iron->initialization("0a1b2c3d", "DefaultOfferWall", "uuid-1");
        // Drops whatever was recorded earlier, so a test sees only the changes its own request
        // makes.
        indicator.clear();
        Frames(2);
    }
};
}  // namespace

TEST_F(AdvertisementTest, StartUpHandsTheNetworkTheKeyAndTheAccount) {
    EXPECT_TRUE(ads->IsInitialized());
    EXPECT_EQ(ads->AppKey(), "0a1b2c3d");
    EXPECT_EQ(ads->UserId(), "uuid-1");
    EXPECT_EQ(tapjoy->Placement(), "Cash");
    EXPECT_TRUE(offerwall->IsConnected());
}

// Runs each outcome on a fresh network and checks three things: the result comes by its expected
// time, it comes once, and the indicator ends switched off.
TEST_F(AdvertisementTest, RewardedVideoReportsEachOutcomeOnce) {
    // The longest the manager waits for a video to become available. A load of 1 second fits
    // inside it, while a video that never loads gives NotLoaded after about 2 seconds.
    IronSourceManager::kAVAILABILITY_WAIT = 2.0f;
    struct Case {
        const char* what;
        AdSimulationSettings s;
        float watch;     // seconds before the close button (negative: never closed)
        State expected;
        float resultBy;  // seconds after the request by which the result has come
    };
    // Gives every case a video of 2 seconds and lets the case change only the setting it is about.
    auto with = [](auto change) {
        AdSimulationSettings s;
        s.VIDEO_SECONDS = 2;
        change(s);
        return s;
    };
    // For the late video, 1 second of loading plus 2 of playing make 3, so closing at 3.3 is after
    // the end and counts as watched. Closing at 0.5 is well before the end and gives Cancel.
    const Case cases[] = {
        {"watched to the end", with([](auto&) {}), 2.2f, State::Rewarded, 2.2f},
        {"closed early", with([](auto&) {}), 0.5f, State::Cancel, 0.6f},
        {"showing fails", with([](auto& s) { s.VIDEO_SHOW_FAILS = true; }), -1, State::NotLoaded, 0.1f},
        {"never available", with([](auto& s) { s.VIDEO_AVAILABLE = false; }), -1, State::NotLoaded, 2.1f},
        {"available a second later", with([](auto& s) { s.VIDEO_LOAD_SECONDS = 1; }), 3.3f, State::Rewarded, 3.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseNetwork(c.s);
        std::vector<State> results;
        iron->ShowRewardedVideo(kAD::BadEnding, [&](State s) { results.push_back(s); });
        // The indicator goes on within the call itself, before any frame runs, even for requests
        // that will fail.
        EXPECT_EQ(indicator, std::vector<bool>{true});
        if (c.watch >= 0) {
            Run(c.watch);
            EXPECT_TRUE(ads->IsVideoShowing());
            EXPECT_EQ(ads->LastPlacement(), "BadEnding");
            ads->CloseAd();
        }
        // Runs only the time still left: for "closed early" that is 0.6 - 0.5 + 0.05 = 0.15
        // seconds. A case that is never closed counts from 0, not from its -1.
        Run(c.resultBy - std::max(0.0f, c.watch) + 0.05f);
        EXPECT_EQ(results, std::vector<State>{c.expected});
        EXPECT_FALSE(ads->IsVideoShowing());
        EXPECT_FALSE(indicator.back()) << "the loading indicator is off again";
        // Longer than the 2-second availability wait, so a timer left running after the result
        // would show up here as a second one.
        Run(3);
        EXPECT_EQ(results.size(), 1u) << "nothing more arrives";
    }
}

// The reward is tied to reaching the end of the video, not to closing it. After 0.5 of 1 second
// nothing has come; after 1.1 seconds the result is there with the video still on screen.
TEST_F(AdvertisementTest, AVideoWatchedToItsEndPaysBeforeThePlayerClosesIt) {
    ads->Settings().VIDEO_SECONDS = 1;
    std::vector<State> results;
    iron->ShowRewardedVideo(kAD::Select, [&](State s) { results.push_back(s); });
    Run(0.5f);
    EXPECT_TRUE(results.empty());
    EXPECT_GT(ads->VideoSecondsLeft(), 0.4f);
    Run(0.6f);
    EXPECT_EQ(results, std::vector<State>{State::Rewarded});
    EXPECT_TRUE(ads->IsVideoShowing()) << "the video stays up until closed";
    // The close button of the layer (touches below it are blocked by its full-screen dim).
    Node* video = nullptr;
    // The layer is looked up by name across all root nodes, and inactive nodes of that name are
    // passed over because they cannot be touched.
    for (const auto& root : Engine::Get().Roots())
        root->Visit([&](Node* n) {
            if (n->GetName() == "AdVideo" && n->ActiveSelf()) video = n;
        });
    ASSERT_NE(video, nullptr);
    TapNode(video, "Root/BtnClose");
    Frames(2);
    EXPECT_FALSE(ads->IsVideoShowing());
    // Closing after the reward must not add a Cancel behind it.
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(AdvertisementTest, BannerShowsAtTheBottomOnceLoadedAndAHideBeforeTheLoadWins) {
    iron->ShowBanner(kAD::DefaultBanner);
    // Comes in the same frame as the request, before the banner can load. The load that finishes
    // later must respect the hide and not bring the banner up.
    iron->HideBanner();
    Frames(3);
    EXPECT_FALSE(ads->IsBannerShowing());
    iron->ShowBanner(kAD::DefaultBanner);
    Frames(3);
    EXPECT_TRUE(ads->IsBannerShowing());
    EXPECT_EQ(ads->LastPlacement(), "DefaultBanner");
    iron->HideBanner();
    EXPECT_FALSE(ads->IsBannerShowing());
    iron->ShowBanner(kAD::DefaultBanner);  // loaded before: shown again at once
    EXPECT_TRUE(ads->IsBannerShowing());
    // A network without fill never shows one.
    AdSimulationSettings none;
    none.BANNER_AVAILABLE = false;
    UseNetwork(none);
    // A new manager is built so that nothing remembered from the banner loaded above can make this
    // one appear.
    Engine::Get().DestroyImmediate(iron->GetNode());
    iron = IronSourceManager::Instance();
    iron->initialization("0a1b2c3d", "DefaultOfferWall", "uuid-1");
    iron->ShowBanner(kAD::DefaultBanner);
    Frames(3);
    EXPECT_FALSE(ads->IsBannerShowing());
}

// The close callback is what lets the caller go on, so it has to run once for a page that was
// closed and also when no page could be shown.
TEST_F(AdvertisementTest, InterstitialIsShownWhenReadyAndItsCloseCallbackRunsOnce) {
    int closed = 0;
    iron->ShowInterstitial(kAD::DefaultBanner, [&] { ++closed; });
    EXPECT_EQ(indicator, std::vector<bool>{true}) << "loading first";
    Run(0.6f);
    EXPECT_TRUE(ads->IsInterstitialShowing());
    EXPECT_EQ(closed, 0);
    ads->CloseAd();
    Frames(2);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(indicator.back());
    // No fill: the close callback runs all the same.
    ads->Settings().INTERSTITIAL_AVAILABLE = false;
    // No page means nobody will close one, yet the count goes from 1 to 2.
    iron->ShowInterstitial(kAD::DefaultBanner, [&] { ++closed; });
    Run(0.6f);
    EXPECT_FALSE(ads->IsInterstitialShowing());
    EXPECT_EQ(closed, 2);
}

TEST_F(AdvertisementTest, OfferwallWaitsForAvailabilityAndCreditsOnlyPositiveWholeNumbers) {
    AdSimulationSettings late;
    // The wall is asked for before it is available. At 0.5 seconds the request is still waiting
    // with the indicator on; at 1.1 seconds the load is over and the wall opens without a second
    // request.
    late.OFFERWALL_LOAD_SECONDS = 1;
    UseNetwork(late);
    std::vector<int> credited;
    iron->ShowOfferwall([&](int n) { credited.push_back(n); });
    Run(0.5f);
    EXPECT_FALSE(ads->IsOfferwallShowing());
    EXPECT_EQ(indicator, std::vector<bool>{true});
    Run(0.6f);
    EXPECT_TRUE(ads->IsOfferwallShowing()) << "shown as soon as the network reports it available";
    EXPECT_EQ(indicator, (std::vector<bool>{true, false}));
    ads->CompleteOffer();
    ads->CloseAd();
    Frames(3);
    EXPECT_EQ(credited, std::vector<int>{10});
    // Credits the game does not take: none earned, zero, not a number, negative.
    struct Case {
        const char* credits;
        bool complete;
    };
    // The list already holds the 10 from above and must stay at one entry through every case. "12
    // clovers" is refused as a whole and not read as 12, and "10" without a completed offer shows
    // that opening the wall alone earns nothing.
    for (Case c : {Case{"10", false}, Case{"0", true}, Case{"12 clovers", true}, Case{"-5", true}, Case{"", true}}) {
        SCOPED_TRACE(c.credits);
        ads->Settings().OFFERWALL_CREDITS = c.credits;
        iron->ShowOfferwall([&](int n) { credited.push_back(n); });
        Frames(2);
        ASSERT_TRUE(ads->IsOfferwallShowing());
        if (c.complete) ads->CompleteOffer();
        ads->CloseAd();
        Frames(3);
        EXPECT_EQ(credited.size(), 1u);
    }
    // A failed credits answer gives nothing either.
    ads->Settings().OFFERWALL_CREDITS = "10";
    // The amount is valid again, so only the failed answer can be the reason that nothing is
    // credited.
    ads->Settings().OFFERWALL_CREDITS_FAIL = true;
    iron->ShowOfferwall([&](int n) { credited.push_back(n); });
    Frames(2);
    ads->CompleteOffer();
    ads->CloseAd();
    Frames(3);
    EXPECT_EQ(credited.size(), 1u);
}

// This network keeps a balance of its own. Completing an offer raises it, and dismissing the wall
// makes the manager spend it and pass the same amount to the callback.
TEST_F(AdvertisementTest, SecondOfferwallSpendsTheWholeBalanceAndCreditsIt) {
    offerwall->Settings().SECOND_OFFERWALL_CREDITS = 40;
    std::vector<int> credited;
    tapjoy->Show([&](int n) { credited.push_back(n); });
    EXPECT_EQ(indicator, std::vector<bool>{true});
    Frames(3);
    ASSERT_TRUE(offerwall->IsContentShowing());
    EXPECT_EQ(indicator, (std::vector<bool>{true, false}));
    offerwall->CompleteOffer();
    // Still unspent at this point: the credit starts with the dismissal, not with the offer.
    EXPECT_EQ(offerwall->Balance(), 40);
    offerwall->Dismiss();
    Frames(4);
    EXPECT_EQ(credited, std::vector<int>{40});
    EXPECT_EQ(offerwall->Balance(), 0) << "spent completely";
    // Dismissed without earning: a zero balance gives nothing.
    tapjoy->Show([&](int n) { credited.push_back(n); });
    Frames(3);
    offerwall->Dismiss();
    Frames(4);
    // The balance is 0 after the first round, so the callback is not called at all, not even with
    // a zero.
    EXPECT_EQ(credited.size(), 1u);
    // A failed content request turns the indicator off and shows nothing.
    offerwall->Settings().SECOND_OFFERWALL_AVAILABLE = false;
    // Cleared so that the pair expected below belongs to the failed request alone.
    indicator.clear();
    tapjoy->Show([&](int n) { credited.push_back(n); });
    Frames(3);
    EXPECT_FALSE(offerwall->IsContentShowing());
    EXPECT_EQ(indicator, (std::vector<bool>{true, false}));
}

TEST_F(AdvertisementTest, WithoutANetworkAVideoIsNotLoadedAndNothingElseHappens) {
    // The manager goes first, while the network it is registered on still exists, and the one
    // created next starts with no network.
    Engine::Get().DestroyImmediate(iron->GetNode());
    PlatformServices::SetAds(nullptr);
    IronSourceManager* bare = IronSourceManager::Instance();
    bare->initialization("0a1b2c3d", "DefaultOfferWall", "uuid-1");
    std::vector<State> results;
    bare->ShowRewardedVideo(kAD::Investigation, [&](State s) { results.push_back(s); });
    // No frame has run since the call, so the answer comes from within ShowRewardedVideo() itself.
    // The interstitial's close callback below is immediate in the same way.
    EXPECT_EQ(results, std::vector<State>{State::NotLoaded});
    int closed = 0;
    bare->ShowInterstitial(kAD::DefaultBanner, [&] { ++closed; });
    EXPECT_EQ(closed, 1);
    // Neither has anything to answer with here; both calls and the frames after them only have to
    // pass without harm.
    bare->ShowBanner(kAD::DefaultBanner);
    bare->ShowOfferwall([](int) {});
    Frames(2);
}

TEST_F(AdvertisementTest, TheSettingsFileSaysHowTheStandInNetworksAnswer) {
    std::string path = m_sDataDir + "/settings.json";
    ASSERT_TRUE(FileUtil::MakeDirs(m_sDataDir));
    ASSERT_TRUE(FileUtil::WriteAtomic(path, R"({"AD_SIMULATION": {"VIDEO_SHOW_FAILS": true, "VIDEO_SECONDS": 3, "OFFERWALL_CREDITS": "25",
                                              "SECOND_OFFERWALL_CREDITS": "40"}})"));
    // A full copy of the process-wide settings, because Load() writes into Current(). It is put
    // back at the end so later tests do not inherit this file's values.
    DeploymentSettings saved = DeploymentSettings::Current();
    ASSERT_TRUE(DeploymentSettings::Load(path));
    // A reference into Current(), not a copy, so everything that reads it has to come before the
    // saved settings are put back.
    const AdSimulationSettings& s = DeploymentSettings::Current().AD_SIMULATION;
    EXPECT_TRUE(s.VIDEO_SHOW_FAILS);
    EXPECT_FLOAT_EQ(s.VIDEO_SECONDS, 3);
    // Stays a text, since the first network reports its credits as text, while the second one's
    // amount is a number and "40" is converted on reading.
    EXPECT_EQ(s.OFFERWALL_CREDITS, "25");
    EXPECT_EQ(s.SECOND_OFFERWALL_CREDITS, 40) << "numbers also from decimal texts";
    EXPECT_TRUE(s.VIDEO_AVAILABLE) << "absent keys keep their defaults";
    PlatformServices::InstallStandIns({"http://127.0.0.1:1", {}, {}, {}, {}}, s);
    // PlatformServices hands out the general interface, so the cast also proves that the local
    // network is the one installed.
    auto* network = dynamic_cast<LocalAdNetwork*>(PlatformServices::Ads());
    ASSERT_NE(network, nullptr);
    EXPECT_TRUE(network->Settings().VIDEO_SHOW_FAILS);
    auto* second = dynamic_cast<LocalOfferwallNetwork*>(PlatformServices::Offerwall());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Settings().SECOND_OFFERWALL_CREDITS, 40);
    DeploymentSettings::Current() = saved;
}

// An ad network's page over the game takes the back key as its close button would; the screen
// beneath (here the common popup with its no button) gets the key only once the page is gone.
TEST_F(AdvertisementTest, TheBackKeyClosesTheAdPageOnTopNotTheScreenBeneath) {
    int beneath = 0;
    // The popup lies beneath every page opened below, and its no button counts the back keys that
    // get through to it.
    popup->UpdateUI("로비");
    popup->UpdateYesButton("예", nullptr);
    popup->UpdateNoButton("아니요", [&] { ++beneath; });
    struct Case {
        const char* page;
        std::function<void()> open;
        std::function<bool()> showing;
    };
    int closedInterstitial = 0;
    std::vector<State> videoResults;
    // Each page is described by how to open it and how to tell that it is up, so one loop can put
    // the same demand on all four.
    const Case cases[] = {
        {"offerwall", [&] { iron->ShowOfferwall([](int) {}); }, [&] { return ads->IsOfferwallShowing(); }},
        {"video", [&] { iron->ShowRewardedVideo(kAD::Select, [&](State s) { videoResults.push_back(s); }); },
         [&] { return ads->IsVideoShowing(); }},
        {"interstitial", [&] { iron->ShowInterstitial(kAD::DefaultBanner, [&] { ++closedInterstitial; }); },
         [&] { return ads->IsInterstitialShowing(); }},
        {"second offerwall", [&] { tapjoy->Show([](int) {}); }, [&] { return offerwall->IsContentShowing(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        c.open();
        // Long enough for each page to open and short enough that the video has not reached its
        // end, which the last check on its result relies on.
        Run(0.5f);
        ASSERT_TRUE(c.showing());
        input.Back();
        Frames(3);
        EXPECT_FALSE(c.showing()) << "the page closes";
        EXPECT_EQ(beneath, 0) << "the key reached the screen beneath";
        EXPECT_TRUE(popup->GetNode()->ActiveSelf());
    }
    EXPECT_EQ(closedInterstitial, 1);
    ASSERT_EQ(videoResults.size(), 1u);
    EXPECT_NE(videoResults[0], State::Rewarded) << "backing out of a video is closing it early";
    // With no page left on top, the same key now reaches the popup and the count goes from 0 to 1.
    input.Back();
    Frames(2);
    EXPECT_EQ(beneath, 1);
}
