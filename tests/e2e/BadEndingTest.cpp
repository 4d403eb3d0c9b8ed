#ifdef NM_HAVE_SERVER
// The first episode's fatal answer, taken twice: given up, the episode starts again; retried
// after the rewarded video, the story goes back to the fatal choice.
#include "e2e/ClientFixture.h"

#include "platform/LocalAdNetwork.h"

#include <algorithm>

namespace {
using BadEndingTest = ClientFixture;
}  // namespace

TEST_F(BadEndingTest, CancelStartsTheEpisodeAgainAndRetryAfterTheVideoReturnsToTheFatalChoice) {
    FirstStartAsGuest();
    auto* ads = dynamic_cast<LocalAdNetwork*>(PlatformServices::Ads());
    if (!ads) GTEST_SKIP() << "no simulated ad network";
    int stage = 0, fatalLine = 0, cancelledAt = 0;
    auto popup = [&] {
        if (!IsBadEndingPopup()) {
            if (Visible("UIBasePopup/Root/YesNo/BtnYes")) TapPath("UIBasePopup/Root/YesNo/BtnYes");
            else if (Visible("UIBasePopup/Root/BtnConfirm")) TapPath("UIBasePopup/Root/BtnConfirm");
            Idle();
            return;
        }
        fatalLine = DataManager::Instance()->UserData().FOLLOWING.BAD_SCRIPT_INDEX;
        if (stage == 0) {
            cancelledAt = ScriptManager::Instance()->GetCurrentIndex();
            Shot("e2e-bad-ending");
            TapPath("UIBasePopup/Root/YesNo/BtnNo");
            ASSERT_TRUE(Until([] { return ScriptManager::Instance()->GetState() == ScriptManager::kSTATE::Talk; }));
            EXPECT_LT(ScriptManager::Instance()->GetCurrentIndex(), fatalLine) << "the episode starts again";
            m_Visits.clear();  // the same fatal answer once more
            stage = 1;
        } else {
            TapPath("UIBasePopup/Root/YesNo/BtnYes");
            ASSERT_TRUE(Until([&] { return ads->IsVideoShowing(); }, 10));
            ASSERT_TRUE(Until([&] { return ads->VideoSecondsLeft() <= 0; }, 60));
            ads->CloseAd();
            Idle();
            stage = 2;
        }
    };
    ASSERT_TRUE(ReadUntil([&] { return stage == 2; }, 120, popup));
    ASSERT_GT(cancelledAt, 0);
    ASSERT_TRUE(Until([] { return ScriptManager::Instance()->GetState() == ScriptManager::kSTATE::Select; }, 30)) << "top " << TopName();
    EXPECT_EQ(ScriptManager::Instance()->GetCurrentIndex(), fatalLine);
    EXPECT_EQ(ScriptManager::Instance()->GetCurrentDirectionIndex(), 101);
    // The fatal answer (10121) is taken back; the other answer now taken is the group's only one
    // in the round.
    constexpr int kFatal = 10121, kOther = 10122;
    const std::vector<int>& chosen = DataManager::Instance()->UserData().FOLLOWING.SELECT;
    EXPECT_EQ(std::count(chosen.begin(), chosen.end(), kFatal), 0) << ::testing::PrintToString(chosen);
    ASSERT_TRUE(ReadUntil([] { return DataManager::Instance()->UserData().ROUND.MAIN_INDEX == 2; }, 60));
    ASSERT_TRUE(Idle());
    Json round = ServerRecord()["ROUND"];
    EXPECT_TRUE(round["SELECT"].contains(std::to_string(kOther))) << round.dump();
    EXPECT_FALSE(round["SELECT"].contains(std::to_string(kFatal))) << round.dump();
    EXPECT_TRUE(round["COMPLETE_STORY"].contains("401")) << "the bad ending itself stays recorded";
}
#endif

#ifdef NM_HAVE_SERVER
#include "story/UISelectTimer.h"

// Episode 3's timed choice, answered fatally; the retry's video has paid but its page is still
// up. The story goes back to the choice's line behind the page and waits there: the choice's
// time does not run out unseen, it runs once the page has closed.
TEST_F(BadEndingTest, TheRetriedTimedChoiceWaitsWhileTheVideoPageIsUp) {
    const std::string uid = NewAccountLeftAtTheStart();
    EditServerRecord(uid, [](Json& r) {
        r["FOLLOWING"] = nullptr;
        Json round = r["ROUND"].is_object() ? r["ROUND"] : Json::object();
        round["MAIN_INDEX"] = 3;
        r["ROUND"] = round;
    });
    StartClient();
    auto* ads = dynamic_cast<LocalAdNetwork*>(PlatformServices::Ads());
    if (!ads) GTEST_SKIP() << "no simulated ad network";
    bool rewarded = false;
    auto popup = [&] {
        if (!IsBadEndingPopup()) {
            if (Visible("UIBasePopup/Root/YesNo/BtnYes")) TapPath("UIBasePopup/Root/YesNo/BtnYes");
            else if (Visible("UIBasePopup/Root/BtnConfirm")) TapPath("UIBasePopup/Root/BtnConfirm");
            Idle();
            return;
        }
        TapPath("UIBasePopup/Root/YesNo/BtnYes");
        ASSERT_TRUE(Until([&] { return ads->IsVideoShowing(); }, 10));
        ASSERT_TRUE(Until([&] { return ads->VideoSecondsLeft() <= 0; }, 60));
        rewarded = true;
    };
    // The first answer of the timed choice (line 6) is the fatal one.
    ASSERT_TRUE(ReadUntil([&] { return rewarded; }, 120, popup));
    ScriptManager* sm = ScriptManager::Instance();
    // The view reaches the game server first; then the retry is recorded and the story goes
    // back to line 6, behind the page.
    ASSERT_TRUE(Until([&] { return sm->GetCurrentDirectionIndex() == 103 && sm->GetCurrentIndex() == 6; }, 10))
        << "line " << sm->GetCurrentIndex();
    ASSERT_TRUE(Idle());
    ASSERT_TRUE(ads->IsVideoShowing());
    EXPECT_TRUE(sm->IsCovered());
    auto timerElapsed = [] {
        UISelectTimer* timer = GameManager::Instance()->GetObject<UISelectTimer>();
        return timer ? timer->Elapsed() : 0.0f;
    };

    Frames(static_cast<int>(UISelectTimer::kTIME * 60 * 2));  // twice the choice's time, behind the page
    EXPECT_EQ(sm->GetCurrentIndex(), 6);
    EXPECT_NE(sm->GetState(), ScriptManager::kSTATE::None);
    EXPECT_EQ(timerElapsed(), 0.0f) << "the choice's time ran behind the page";
    input.Tap(Engine::Get().WorldToScreen({0, -420}));  // a touch on the page reaches nothing behind it
    Frames(3);
    EXPECT_EQ(sm->GetCurrentIndex(), 6);

    // Closed, the reader sees the choice with its whole time; then its time runs out and takes an answer.
    ads->CloseAd();
    Frames(3);
    EXPECT_FALSE(sm->IsCovered());
    ASSERT_TRUE(Until([&] { return sm->GetState() == ScriptManager::kSTATE::Select && timerElapsed() > 0; }, 30))
        << "top " << TopName() << " line " << sm->GetCurrentIndex() << " state " << static_cast<int>(sm->GetState());
    EXPECT_EQ(sm->GetCurrentIndex(), 6);
    EXPECT_LT(timerElapsed(), 1.0f);
    ASSERT_TRUE(Until([&] { return sm->GetCurrentIndex() != 6; }, 30));
}
#endif
