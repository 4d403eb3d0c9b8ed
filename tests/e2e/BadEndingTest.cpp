#ifdef NM_HAVE_SERVER
// The first episode's fatal answer, taken twice: given up, the episode starts again; retried
// after the rewarded video, the story goes back to the fatal choice.
#include "e2e/ClientFixture.h"

#include "platform/LocalAdNetwork.h"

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
}
#endif
