// The story director with the advertisement hooks installed: the bad-ending video's outcomes,
// the banner during play, the interstitial page after an episode.
#include "services/AdsFixture.h"
#include "support/BadEndCard.h"
#include "core/UIFade.h"
#include "engine/ui/UILabel.h"
#include "services/AnalyticsManager.h"
#include "services/UIInterstitialAd.h"

using namespace ads_test;

namespace {
// Plays a one-episode story whose tables are written inline, so each test can reach the end card,
// the banner or the closing page within a few frames.
class AdsStoryTest : public AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        // Matches SCEN_NUMBER 1 of the only row in DIRECTION_SEQ, so PlayMainStory() has an
        // episode to start.
        User().ROUND.MAIN_INDEX = 1;
        sm = ScriptManager::Instance();
        sm->Initialization();
        // Counts the toasts resting in the pool. Showing one takes it out, so a lower count than
        // before means that a toast is on screen.
        toasts = [] { return PoolManager::Instance()->IdleCount(UIToast::StaticTypeName()); };
    }
    std::map<std::string, std::string> Content() const override {
        // Starts from the fixture's tables and adds to them, which keeps the promotion table and
        // the other shared entries in place.
        auto c = AdsFixture::Content();
        c["Pre/Scripts/DIRECTION_SEQ.json"] =
            R"([{"INDEX":10,"SCEN_NUMBER":1,"NEXT_SCEN_NUMBER":2,"DIRECTION_FILE":"EP","SCRIPT_FILE":"EP","TYPE":2}])";
        c["Pre/Scripts/ENDING_SEQ.json"] = "[]";
        // 9001 is the same number the video test puts into FOLLOWING.BAD_INDEX, and scene 1 is the
        // episode being played.
        c["Pre/Scripts/BAD_ENDING.json"] = R"([{"BAD_INDEX":9001,"SCEN_NUMBER":1}])";
        c["Pre/Scripts/SELECT.json"] = "[]";
        c["Pre/Scripts/EP.json"] = R"([{"INDEX":1,"BG":{"BG_IMG":"NIGHT"},"CHARACTER":{"CHAR_CODE":3}},{"INDEX":2}])";
        c["Pre/Scripts/Korean/EP.json"] = R"([{"INDEX":1,"SCRIPT":"첫 줄"},{"INDEX":2,"SCRIPT":"끝"}])";
        c["Pre/Scripts/Korean/STRING_SERVER.json"] =
            R"([{"INDEX":51018,"STRING":"광고를 보고 다시 도전할까요?"},{"INDEX":51022,"STRING":"광고를 불러올 수 없습니다."}])";
        return c;
    }
    // Ends the entry popup through its callback instead of waiting for it, then gives the story
    // one frame to go on. The assertion leaves only this helper, not the calling test.
    void Enter() {
        UIEntryPopup* entry = gm->GetObject<UIEntryPopup>();
        ASSERT_NE(entry, nullptr);
        entry->EndCallback();
        Frames(1);
    }
    std::string PopupText() const { return popup->MessageLabel() ? popup->MessageLabel()->GetText() : ""; }
    ScriptManager* sm = nullptr;
    std::function<int()> toasts;
};
}  // namespace

// Walks each video outcome from the end card through the retry popup. Only a fully watched video
// may send a request and log the event; the other outcomes must bring the popup back with its
// question.
TEST_F(AdsStoryTest, BadEndingVideoOutcomesReachTheDirector) {
    // Shortened so that the 1.1 seconds run in the "not available" case outlast the wait for a
    // video.
    IronSourceManager::kAVAILABILITY_WAIT = 1.0f;
    // The director reaches analytics only through this hook, so the test installs it to see the
    // retry's event.
    ScriptManager::GetHooks().adBadEnding = [](int dir, int line) { AnalyticsManager::Instance()->AdBadEnding(dir, line); };
    ASSERT_TRUE(sm->PlayMainStory());
    Enter();
    User().FOLLOWING.BAD_INDEX = 9001;
    User().FOLLOWING.BAD_SCRIPT_INDEX = 1;
    struct Case {
        const char* what;
        std::function<void()> network;  // what the network is like
        std::function<void()> player;   // what the player does once the request is made
        bool retried;
        bool toast;
    };
    // With a video of 1 second, closing after 0.4 ends it early, while 1.1 seconds pass its end. A
    // toast is expected when no video could be shown, not when the player closed one.
    const Case cases[] = {
        {"closed early", [&] {}, [&] { Run(0.4f), ads->CloseAd(), Frames(2); }, false, false},
        {"not available", [&] { ads->Settings().VIDEO_AVAILABLE = false; }, [&] { Run(1.1f); }, false, true},
        {"showing fails", [&] { ads->Settings().VIDEO_SHOW_FAILS = true; }, [&] { Frames(2); }, false, true},
        {"watched", [&] {}, [&] { Run(1.1f), ads->CloseAd(), Frames(2); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to the defaults first, so that a failure switched on by one case does not reach the
        // next.
        ads->Settings() = AdSimulationSettings{};
        ads->Settings().VIDEO_SECONDS = 1;
        c.network();
        sm->FinishEpisode(false);
        ASSERT_TRUE(PassBadEndCard([&](int n) { Frames(n); })) << "the end card comes first";
        ASSERT_EQ(PopupText(), "광고를 보고 다시 도전할까요?");
        // Both baselines are taken with the popup already open, just before the touch, so any
        // difference comes from the answer and its video.
        size_t sent = Pending();
        int idle = toasts();
        analytics->events.clear();
        popup->OnBtnYes();
        c.player();
        EXPECT_FALSE(ads->IsVideoShowing());
        // Compares with the earlier number of waiting requests rather than with zero, because
        // requests from previous steps may still be queued.
        EXPECT_EQ(Pending(), sent + (c.retried ? 1 : 0)) << "the retry reports the bad ending";
        EXPECT_EQ(toasts() < idle, c.toast) << "toast 51022";
        if (c.retried) {
            EXPECT_EQ(EventNames(), std::vector<std::string>{"AdBadEnding"});
        } else {
            EXPECT_TRUE(popup->GetNode()->ActiveSelf()) << "the popup is back";
            EXPECT_EQ(PopupText(), "광고를 보고 다시 도전할까요?");
            EXPECT_TRUE(analytics->events.empty());
            popup->Hide();
        }
        // Without this pause the toast would still be out of the pool when the next case takes its
        // idle count, and that case would compare against a wrong baseline.
        Run(2.5f);  // the toast goes back to its pool
    }
}

// Plays the episode once without the remove-ad item and once with it, then once more for the
// sign-out path, which hides the banner by a hook instead of by closing the story.
TEST_F(AdsStoryTest, BannerShowsDuringPlayUnlessTheRemoveAdItemIsOwnedAndGoesWithTheStory) {
    // A static value shared by the whole process, shortened so the fades fit into the few frames
    // run here and set back to 1.5 at the end.
    UIFade::kDURING = 0.05f;
    for (bool removeAds : {false, true}) {
        SCOPED_TRACE(removeAds ? "remove-ad item" : "no item");
        User().ITEM.clear();
        if (removeAds) User().ITEM.push_back({Constants::kITEM_REMOVE_AD, 1});
        ASSERT_TRUE(sm->PlayMainStory());
        Enter();
        Frames(3);
        EXPECT_EQ(ads->IsBannerShowing(), !removeAds);
        EXPECT_EQ(ads->LastPlacement(), removeAds ? ads->LastPlacement() : "DefaultBanner");
        sm->DisposeUI();
        EXPECT_FALSE(ads->IsBannerShowing()) << "hidden when the story screens close";
        // Lets the closing run out before the next pass starts the story again.
        Frames(10);
    }
    // Sign-out hides it too.
    User().ITEM.clear();
    ASSERT_TRUE(sm->PlayMainStory());
    Enter();
    Frames(3);
    ASSERT_TRUE(ads->IsBannerShowing());
    // Calls the hook directly, so the banner must go although the story screens are still open.
    NetworkManager::GetHooks().hideBanner();
    EXPECT_FALSE(ads->IsBannerShowing());
    UIFade::kDURING = 1.5f;
}

TEST_F(AdsStoryTest, ClosingAnEpisodeShowsThePageOnlyAboveTheMinimumEpisode) {
    UIFade::kDURING = 0.05f;
    // A rate of 100 takes chance out of the result, leaving only the episode number to decide.
    // With a minimum of 1, main index 1 shows no page and 2 does.
    DataManager::Instance()->SetValueTable({{Constants::kIVALUE_INTERSTITIAL_AD_MIN_SCEN_NUMBER, 1}, {Constants::kIVALUE_INTERSTITIAL_AD_RATE, 100}});
    for (int mainIndex : {1, 2}) {
        SCOPED_TRACE(mainIndex);
        // Each pass starts from episode 1, the only one in the table. The index under test is set
        // after the start and before DisposeUI(), because closing the episode is when it is looked
        // at.
        User().ROUND.MAIN_INDEX = 1;
        ASSERT_TRUE(sm->PlayMainStory());
        Enter();
        User().ROUND.MAIN_INDEX = mainIndex;  // as the finish request's answer leaves it
        sm->DisposeUI();
        Frames(15);
        EXPECT_EQ(gm->HasKey<UIInterstitialAd>(), mainIndex > 1);
        // The open page holds the story back until it is closed, so it is dismissed here. After
        // that the story must have ended in both passes, with or without a page.
        if (UIInterstitialAd* page = gm->GetObject<UIInterstitialAd>()) page->OnEscapeEvent();
        Frames(2);
        EXPECT_FALSE(sm->IsPlay());
    }
    UIFade::kDURING = 1.5f;
}
