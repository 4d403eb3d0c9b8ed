#ifdef NM_HAVE_SERVER
// A player in the middle of episode 5 who finished ending 301 in an earlier round replays it
// from the case file and, while it plays, opens the shop and the settings, asks to give up and
// declines, and leaves the game for a moment. The replay ends in the lobby; the saved place, the round and the sums are as
// they were, and Play continues episode 5 where it was left.
#include "e2e/ClientFixture.h"

#include "screens/UICaseFileRecord.h"
#include "screens/UICaseFileRecordEndingSlot.h"

namespace {
class EndingReplayTest : public ClientFixture {
protected:
    // The lobby, past whatever the lobby offers first.
    bool UntilLobby() {
        return Until([this] {
            const std::string top = TopName();
            if (top == "UIReviewPopup" || top == "UIShopSpecialPopup" || top == "UIInterstitialAd") Play("key back\nframes 2\n");
            return TopName() == "UILobby";
        }, 60);
    }
    // ROUND without the play time, which every focus loss saves whatever plays.
    static Json RoundWithoutPlayTime(Json round) {
        if (round.is_object()) round.erase("PlayTime");
        return round;
    }
};
}  // namespace

TEST_F(EndingReplayTest, AReplayWritesNeitherThePlaceNorTheRoundNorTheSums) {
    const std::string uid = NewAccountLeftAtTheStart();
    ASSERT_FALSE(uid.empty());
    EditServerRecord(uid, [](Json& r) {
        r["FOLLOWING"] = {{"INDEX", 105},         {"TYPE", 2},          {"SCRIPT_INDEX", 5},
                          {"BAD_INDEX", 0},       {"BAD_SCRIPT_INDEX", 0}, {"NEXT_DIR_INDEX", 0},
                          {"SELECT", Json::object()}, {"CUT_SCENE", Json::object()}, {"COMPLETE_STORY", Json::object()}};
        Json round = r["ROUND"].is_object() ? r["ROUND"] : Json::object();
        round["MAIN_INDEX"] = 5;
        r["ROUND"] = round;
        r["SYNTHESIS"]["COMPLETE_COUNT"] = 1;
        r["SYNTHESIS"]["COMPLETE_STORY"]["301"] = 1766000000000;
        r["SYNTHESIS"]["COMPLETE_STORY"]["107"] = 1766000000000;
    });
    StartClient();
    ASSERT_TRUE(UntilLobby()) << "top " << TopName();
    ASSERT_TRUE(Idle());
    const Json before = ServerRecord();
    ASSERT_EQ(before["FOLLOWING"]["INDEX"], 105);

    // Case file, record, ending 301's replay.
    TapPath("UILobby/Root/Menu/BtnCaseFile");
    ASSERT_TRUE(Until([] { return Visible("UICaseFile/Root/Tabs/BtnRecord"); }, 10)) << "top " << TopName();
    TapPath("UICaseFile/Root/Tabs/BtnRecord");
    UICaseFileRecordEndingSlot* slot = nullptr;
    ASSERT_TRUE(Until([&] {
        auto* record = GameManager::Instance()->GetObject<UICaseFileRecord>();
        if (!record) return false;
        for (UICaseFileRecordEndingSlot* s : record->EndingSlots())
            if (s->GetNode()->GetName() == "01" && s->IsShareShown()) slot = s;
        return slot != nullptr;
    }, 10));
    TapNode(slot->GetNode()->Find("Share/BtnReplay"));
    ScriptManager* sm = ScriptManager::Instance();
    ASSERT_TRUE(Until([&] { return sm->IsReplay() && sm->GetState() == ScriptManager::kSTATE::Talk; }, 30)) << "top " << TopName();
    EXPECT_EQ(sm->GetCurrentDirectionIndex(), 301);

    // The top bar's shop and settings, and a moment away from the game, while the replay plays.
    TapPath("UITopbar/Root/BtnShop");
    ASSERT_TRUE(Until([] { return TopName() == "UIShop"; }, 10)) << "top " << TopName();
    Play("frames 10\nkey back\nframes 5\n");
    ASSERT_TRUE(Idle());
    TapPath("UITopbar/Root/BtnConfig");
    ASSERT_TRUE(Until([] { return TopName() == "UIConfig"; }, 10)) << "top " << TopName();
    Play("frames 10\nkey back\nframes 5\n");
    Play("key back\nuntil-top UIBasePopup 5\nframes 5\ntap UIBasePopup/Root/YesNo/BtnNo\nframes 5\n");  // the give-up question, declined
    ASSERT_TRUE(sm->IsPlay());
    Engine::Get().SetApplicationFocus(false);
    Frames(2);
    Engine::Get().SetApplicationFocus(true);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(DataManager::Instance()->UserData().FOLLOWING.INDEX, 105);

    // Read to the replay's end: back to the lobby, no credits.
    ASSERT_TRUE(ReadUntil([] { return TopName() == "UILobby"; }, 240));
    ASSERT_TRUE(Idle());
    const Json after = ServerRecord();
    EXPECT_EQ(after["FOLLOWING"], before["FOLLOWING"]);
    EXPECT_EQ(RoundWithoutPlayTime(after["ROUND"]), RoundWithoutPlayTime(before["ROUND"]));
    EXPECT_EQ(after["SYNTHESIS"], before["SYNTHESIS"]);

    // Play takes episode 5 up where it was left.
    TapPath("UILobby/Root/BtnPlay");
    ASSERT_TRUE(Until([&] { return sm->GetState() == ScriptManager::kSTATE::Talk; }, 30)) << "top " << TopName();
    EXPECT_FALSE(sm->IsReplay());
    EXPECT_EQ(sm->GetCurrentDirectionIndex(), 105);
    EXPECT_EQ(sm->GetCurrentIndex(), 5);
}
#endif
