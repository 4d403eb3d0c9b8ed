/*
 * Checks the investigation report screen: five steps, each taken by watching a rewarded video,
 * with a cool-down between them. A test first sets INVESTIGATION_QTY and the remaining time, then
 * opens the report, presses its button and runs frames before reading the widgets. The video is
 * replaced by a hook that answers at once, so `videos` shows whether the button asked for one, and
 * `updates` whether progress was saved. User data and remaining time have to be set before
 * OpenReport, because the tests read what the report shows straight after opening.
 */
#include "screens/SideStoryScreenFixture.h"

using namespace side_story_test;

namespace {
class UIInvestigationReportTest : public SideStoryScreenFixture {
protected:
    // A rewarded video that ends with `result` at once; counts the requests.
    void Video(ScriptManager::kVIDEO_RESULT result) {
        // The hook keeps `this`, so it may run only while the fixture lives. It calls `done`
        // before returning, which means the result reaches the report inside the OnBtn call.
        ScriptManager::GetHooks().showRewardedVideo = [this, result](kAD, std::function<void(ScriptManager::kVIDEO_RESULT)> done) {
            ++videos;
            done(result);
        };
    }
    std::string ButtonText(UIInvestigationReport* r) const { return r->ButtonLabel()->GetText(); }
    int videos = 0;
};
}  // namespace

TEST_F(UIInvestigationReportTest, TwoStepsDoneShowTheirBarsTheCursorOnTheSecondAndTheRestTheirRewards) {
    User().INVESTIGATION_QTY = 2;
    SetRemain(0);
    UIInvestigationReport* report = OpenReport();
    ASSERT_NE(report, nullptr);
    const auto& steps = report->Steps();
    ASSERT_EQ(steps.size(), 5u);
    // With two steps done, i = 0 and 1 are rewarded, the cursor sits on the last one done (i = 1),
    // and i = 2 to 4 still show what they will give.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1));
        EXPECT_EQ(steps[i]->GetData().INDEX, i + 1);
        EXPECT_EQ(steps[i]->IsRewarded(), i < 2);
        EXPECT_EQ(steps[i]->IsCursorShown(), i == 1);
        EXPECT_EQ(steps[i]->IsRewardShown(), i >= 2);
        // A row of 90-unit cells centred on the parent.
        EXPECT_FLOAT_EQ(steps[i]->GetNode()->localPosition.x, -180.0f + 90.0f * i);
        // The row is five cells wide, so x runs from -180 for i = 0 through 0 for i = 2 to 180 for
        // i = 4, all at one height.
        EXPECT_FLOAT_EQ(steps[i]->GetNode()->localPosition.y, 0.0f);
    }
    EXPECT_EQ(steps[0]->DescLabel()->GetText(), Bundle(51007));
    EXPECT_EQ(steps[1]->DescLabel()->GetText(), "");
    EXPECT_EQ(steps[2]->DescLabel()->GetText(), Bundle(51008));
    EXPECT_EQ(steps[3]->DescLabel()->GetText(), "");
    EXPECT_EQ(steps[4]->DescLabel()->GetText(), Bundle(51009));
    EXPECT_EQ(steps[3]->RewardLabel()->GetText(), "x10");
    EXPECT_EQ(steps[4]->IconSprite()->spriteName, "ITEM_1000");
    EXPECT_EQ(report->QtyLabel()->GetText(), "조사 진행 2/5");
    // The current reward belongs to the next step to take, not the last one taken: quantity 2
    // gives INDEX 3.
    EXPECT_EQ(report->GetCurrentRewardData()->INDEX, 3);

    gm->Pop<UIInvestigationReport>();
    Frames(1);
    EXPECT_EQ(PoolManager::Instance()->IdleCount("UIInvestigationReportReward"), 5) << "closing returns the steps";
}

TEST_F(UIInvestigationReportTest, ButtonShowsTheTimeLeftAsMinutesAndSecondsElseTheInvitation) {
    // Fractions of a second are dropped, so 59.9 reads 00:59. At 0.4 the countdown still runs and
    // reads 00:00; the invitation appears only at zero or below.
    const std::vector<std::pair<double, std::string>> cases = {
        {65, "01:05"}, {59.9, "00:59"}, {600, "10:00"}, {1800, "30:00"}, {0.4, "00:00"}, {0, Bundle(51011)}, {-3, Bundle(51011)}};
    User().INVESTIGATION_QTY = 1;
    for (const auto& [left, text] : cases) {
        SetRemain(left);
        UIInvestigationReport* report = OpenReport();
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(ButtonText(report), text) << left << " s left";
        gm->Pop<UIInvestigationReport>();
        Frames(1);
    }
    // Minutes keep counting past two digits.
    DataManager::Instance()->SetValueTable({{Constants::kIVALUE_INVESTIGATION_DELAY, 7200}});
    // The delay counts from INVESTIGATION_DT, so a step taken now leaves the full 7200 s, which is
    // 120 minutes.
    User().INVESTIGATION_DT = NetworkManager::Instance()->GetCurrentUTCTime();
    EXPECT_EQ(ButtonText(OpenReport()), "120:00");
}

TEST_F(UIInvestigationReportTest, CountdownStepsOnceASecondAndAcceptsATouchOnlyWhenItEnds) {
    Video(ScriptManager::kVIDEO_RESULT::Cancel);
    User().INVESTIGATION_QTY = 1;
    SetRemain(65.5);
    UIInvestigationReport* report = OpenReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(ButtonText(report), "01:05");
    // After 50 frames at 60 a second about 64.7 s are left, which would read 01:04. The label
    // still says 01:05 because it is rewritten once a second, not every frame.
    Frames(50);  // under a second: unchanged
    EXPECT_EQ(ButtonText(report), "01:05");
    // These bring the total to 65 frames, about 1.08 s, so the first one-second step has happened
    // and 64.4 s are left.
    Frames(15);
    EXPECT_EQ(ButtonText(report), "01:04");

    report->OnBtn();
    EXPECT_EQ(videos, 0) << "no video during the cool-down";

    // The limit of 4200 frames is 70 s, more than the 65.5 s set above, so the loop ends even if
    // the countdown stalls.
    for (int i = 0; i < 70 * 60 && report->GetRemainTime() > 0; ++i) Frames(1);
    EXPECT_LE(report->GetRemainTime(), 0.0f);
    EXPECT_EQ(ButtonText(report), Bundle(51011));
    report->OnBtn();
    EXPECT_EQ(videos, 1) << "a touch at the end of the cool-down asks for a video";
    Frames(2);
    EXPECT_EQ(updates.load(), 0) << "a cancelled video changes nothing";
    EXPECT_EQ(User().INVESTIGATION_QTY, 1);
}

TEST_F(UIInvestigationReportTest, VideoNotAvailableGivesTheToastAndChangesNothing) {
    Video(ScriptManager::kVIDEO_RESULT::NotLoaded);
    User().INVESTIGATION_QTY = 1;
    SetRemain(-5);
    UIInvestigationReport* report = OpenReport();
    report->OnBtn();
    Frames(2);
    EXPECT_EQ(videos, 1);
    // Exactly one toast is expected, so the refusal must not be announced twice.
    std::vector<UIToast*> toasts = Toasts();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0]->m_LabelText->GetText(), Bundle(51022));
    EXPECT_EQ(updates.load(), 0);
    EXPECT_EQ(User().INVESTIGATION_QTY, 1);
    EXPECT_FALSE(report->Steps()[1]->IsRewarded());
}

TEST_F(UIInvestigationReportTest, AWatchedVideoTakesTheStepAndStartsTheCoolDown) {
    Video(ScriptManager::kVIDEO_RESULT::Rewarded);
    User().INVESTIGATION_QTY = 2;
    User().ITEM = {{Constants::kITEM_KEY, 4}, {Constants::kITEM_CLOVER, 10}};
    SetRemain(0);
    UIInvestigationReport* report = OpenReport();
    report->OnBtn();
    // The step counts only once the user data has changed, which happens some time after the
    // video's answer, so the test waits for it before reading the screen.
    ASSERT_TRUE(Until([&] { return User().INVESTIGATION_QTY == 3; }));
    Frames(1);
    // The user started with 4 keys, so one more makes 5, while the clovers stay at 10.
    EXPECT_EQ(Keys(), 5) << "step 3 rewards one key";
    EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_CLOVER), 10);
    EXPECT_EQ(DataManager::Instance()->GetConsumeItemCount(Constants::kITEM_KEY), 0) << "a reward is not spending";
    const auto& steps = report->Steps();
    EXPECT_FALSE(steps[1]->IsCursorShown()) << "the cursor moves on";
    EXPECT_TRUE(steps[2]->IsRewarded());
    EXPECT_TRUE(steps[2]->IsCursorShown());
    EXPECT_FALSE(steps[2]->IsRewardShown());
    EXPECT_TRUE(steps[3]->IsRewardShown());
    EXPECT_EQ(report->QtyLabel()->GetText(), "조사 진행 3/5");
    EXPECT_GT(report->GetRemainTime(), 1795.0f);
    // A little of the 1800 s may have passed by now, so the label may begin with 30 or 29. The
    // check picks the one that fits the time left.
    EXPECT_EQ(ButtonText(report).substr(0, 3), report->GetRemainTime() >= 1800 ? "30:" : "29:");
    report->OnBtn();
    EXPECT_EQ(videos, 1) << "the new cool-down holds the next step back";
}

TEST_F(UIInvestigationReportTest, AfterTheFifthStepTouchesDoNothing) {
    Video(ScriptManager::kVIDEO_RESULT::Rewarded);
    User().INVESTIGATION_QTY = 4;
    SetRemain(0);
    UIInvestigationReport* report = OpenReport();
    report->OnBtn();
    ASSERT_TRUE(Until([&] { return User().INVESTIGATION_QTY == 5; }));
    Frames(1);
    EXPECT_EQ(Keys(), 2) << "step 5 rewards two keys";
    const auto& steps = report->Steps();
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(steps[i]->IsRewarded()) << i;
    EXPECT_TRUE(steps[4]->IsCursorShown());
    EXPECT_FALSE(steps[3]->IsCursorShown());
    EXPECT_EQ(report->QtyLabel()->GetText(), "조사 진행 5/5");
    // With no sixth step there is no reward row, so callers must expect null here.
    EXPECT_EQ(report->GetCurrentRewardData(), nullptr);

    // Reopened once the cool-down has passed: still nothing to take.
    gm->Pop<UIInvestigationReport>();
    Frames(1);
    SetRemain(-60);
    report = OpenReport();
    // The label depends on the time alone: it invites again although all five steps are taken. The
    // touch below must therefore be stopped by the missing reward, not by the cool-down.
    EXPECT_EQ(ButtonText(report), Bundle(51011));
    report->OnBtn();
    Frames(2);
    EXPECT_EQ(videos, 1);
    // The one update is that of the fifth step, taken before the report was reopened.
    EXPECT_EQ(updates.load(), 1);
}

namespace {
// Runs the same fixture on a reward table that ends after step 1.
class UIInvestigationReportShortTableTest : public UIInvestigationReportTest {
protected:
    // Replaces a single entry of the sample scripts, so everything else loads as in the other
    // tests.
    std::map<std::string, std::string> Scripts() const override {
        auto files = SampleScripts();
        files["Pre/Scripts/INVESTIGATE_JOURNAL.json"] = R"([{"INDEX":1,"REWARD":{"INDEX":2000,"QTY":5}}])";
        return files;
    }
};
}  // namespace

TEST_F(UIInvestigationReportShortTableTest, NeverAsksForAVideoWithNothingToGive) {
    Video(ScriptManager::kVIDEO_RESULT::Rewarded);
    User().INVESTIGATION_QTY = 1;
    SetRemain(0);
    UIInvestigationReport* report = OpenReport();
    report->OnBtn();
    Frames(2);
    // One step is done and the table has no row for step 2. The cool-down is over and the hook
    // would pay out, so only the missing row can hold the video back.
    EXPECT_EQ(videos, 0);
    EXPECT_EQ(updates.load(), 0);
}
