#ifdef NM_HAVE_SERVER
// The client is stopped in the middle of an episode, as a player closes the game; started
// again, the lobby's Play takes the story up where it was left.
#include "e2e/ClientFixture.h"

namespace {
using ResumeTest = ClientFixture;
}  // namespace

TEST_F(ResumeTest, AStoryLeftInTheMiddleContinuesWhereItStoppedAfterARestart) {
    FirstStartAsGuest();
    ScriptManager* sm = nullptr;
    ASSERT_TRUE(ReadUntil([&] {
        sm = ScriptManager::Instance();
        return DataManager::Instance()->UserData().ROUND.MAIN_INDEX == 1 && sm->GetState() == ScriptManager::kSTATE::Talk &&
               sm->GetCurrentIndex() >= 8;
    }, 120));
    const int direction = sm->GetCurrentDirectionIndex();
    StopClient();  // the focus goes first: the place is saved
    {
        StartClient();
        ASSERT_TRUE(Until([] { return TopName() == "UILobby"; }, 60)) << "top " << TopName();
        Json record = ServerRecord();
        EXPECT_EQ(record["FOLLOWING"]["INDEX"], direction);
        const int line = record["FOLLOWING"]["SCRIPT_INDEX"].get<int>();
        EXPECT_GE(line, 8);
        TapPath("UILobby/Root/BtnPlay");
        ASSERT_TRUE(Until([] { return ScriptManager::Instance()->GetState() == ScriptManager::kSTATE::Talk; }, 30)) << "top " << TopName();
        EXPECT_EQ(ScriptManager::Instance()->GetCurrentDirectionIndex(), direction);
        EXPECT_EQ(ScriptManager::Instance()->GetCurrentIndex(), line);
    }
}

// Left while the bad ending offers its retry: the next start comes back to the end of the bad
// branch, and the offer with it, rather than to the start of the episode.
TEST_F(ResumeTest, LeavingDuringTheBadEndingOfferComesBackToTheOffer) {
    FirstStartAsGuest();
    bool offered = false;
    auto popup = [&] {
        if (IsBadEndingPopup()) {
            offered = true;
            return;
        }
        if (Visible("UIBasePopup/Root/YesNo/BtnYes")) TapPath("UIBasePopup/Root/YesNo/BtnYes");
        else if (Visible("UIBasePopup/Root/BtnConfirm")) TapPath("UIBasePopup/Root/BtnConfirm");
        Idle();
    };
    ASSERT_TRUE(ReadUntil([&] { return offered; }, 120, popup));
    ScriptManager* sm = ScriptManager::Instance();
    const int direction = sm->GetCurrentDirectionIndex(), line = sm->GetCurrentIndex();
    ASSERT_GT(DataManager::Instance()->UserData().FOLLOWING.BAD_INDEX, 0);
    StopClient();

    StartClient();
    ASSERT_TRUE(Until([] { return TopName() == "UILobby"; }, 60)) << "top " << TopName();
    TapPath("UILobby/Root/BtnPlay");
    ASSERT_TRUE(Until([] { return ScriptManager::Instance()->GetState() != ScriptManager::kSTATE::None; }, 30)) << "top " << TopName();
    sm = ScriptManager::Instance();
    EXPECT_EQ(sm->GetCurrentDirectionIndex(), direction);
    EXPECT_EQ(sm->GetCurrentIndex(), line);
    offered = false;
    ASSERT_TRUE(ReadUntil([&] { return offered; }, 30, popup));
    EXPECT_EQ(sm->GetCurrentIndex(), line);
}
#endif
