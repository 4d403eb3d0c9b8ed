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
        Frames(35);  // the lobby takes no touch in its first half second
        TapPath("UILobby/Root/BtnPlay");
        ASSERT_TRUE(Until([] { return ScriptManager::Instance()->GetState() == ScriptManager::kSTATE::Talk; }, 30)) << "top " << TopName();
        EXPECT_EQ(ScriptManager::Instance()->GetCurrentDirectionIndex(), direction);
        EXPECT_EQ(ScriptManager::Instance()->GetCurrentIndex(), line);
    }
}
#endif
