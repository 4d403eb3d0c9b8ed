#ifdef NM_HAVE_SERVER
// A new player reads the whole first round: the heroine is named, every episode is played with
// whatever choices come, an ending closes the round, its credits roll and the lobby comes back
// for a new round.
#include "e2e/ClientFixture.h"

namespace {
using FirstEndingTest = ClientFixture;
}  // namespace

TEST_F(FirstEndingTest, ANewPlayerReachesTheFirstEndingSeesTheCreditsAndReturnsToTheLobby) {
    FirstStartAsGuest();
    ASSERT_TRUE(Until([] { return ScriptManager::Instance()->IsPlay(); }, 30));
    bool credits = false;
    ASSERT_TRUE(ReadUntil([&] {
        if (!credits && TopName() == "UICredit") {
            Frames(120);
            credits = true;
            Shot("e2e-credits");
        }
        return DataManager::Instance()->UserData().SYNTHESIS.COMPLETE_COUNT >= 1 && TopName() == "UILobby";
    }, 300));
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(credits) << "a first happy or hidden ending rolls the credits";
    const USER_DATA& user = DataManager::Instance()->UserData();
    EXPECT_EQ(user.NICK, "하나");
    EXPECT_EQ(user.ROUND.MAIN_INDEX, 0) << "a new round begins";

    Json record = ServerRecord();
    ASSERT_TRUE(record.is_object());
    EXPECT_EQ(record["NICK"], "하나");
    EXPECT_EQ(record["SYNTHESIS"]["COMPLETE_COUNT"], 1);
    EXPECT_FALSE(record["SYNTHESIS"]["COMPLETE_STORY"].empty());
    Frames(30);
    Shot("e2e-lobby-new-round");
    EXPECT_EQ(Text("UILobby/Root/Caption/LabelEpisodeIndex"), TextManager::Instance()->GetBundleText(670001)) << "the prologue is next";
}
#endif
