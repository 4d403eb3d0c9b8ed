#ifdef NM_HAVE_SERVER
// The client is stopped in the middle of an episode, as a player closes the game; started
// again, the lobby's Play takes the story up where it was left.
#include "e2e/ClientFixture.h"

#include "core/SoundManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

#include <algorithm>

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

// Episode 1 with the second answer of its second choice (label 25), left at line 30: the
// resumed stage plays the music of the branch taken (TENSION from line 15), not that of the
// other branch (SORROW, line 22), and the reading log holds only the lines that were read.
TEST_F(ResumeTest, AResumeFoldsOnlyTheBranchesThatWereTaken) {
    FirstStartAsGuest();
    constexpr int kEpisode = 101;
    m_Visits[kEpisode * 10000 + 20] = 1;  // the second answer at line 20
    ScriptManager* sm = nullptr;
    ASSERT_TRUE(ReadUntil([&] {
        sm = ScriptManager::Instance();
        return sm->GetCurrentDirectionIndex() == kEpisode && sm->GetState() == ScriptManager::kSTATE::Talk && sm->GetCurrentIndex() == 30;
    }, 120));
    const std::vector<int>& chosen = DataManager::Instance()->UserData().FOLLOWING.SELECT;
    ASSERT_NE(std::find(chosen.begin(), chosen.end(), 10122), chosen.end()) << ::testing::PrintToString(chosen);
    StopClient();
    StartClient();
    ASSERT_TRUE(Until([] { return TopName() == "UILobby"; }, 60)) << "top " << TopName();
    TapPath("UILobby/Root/BtnPlay");
    ASSERT_TRUE(Until([] { return ScriptManager::Instance()->GetState() == ScriptManager::kSTATE::Talk; }, 30)) << "top " << TopName();
    sm = ScriptManager::Instance();
    ASSERT_EQ(sm->GetCurrentIndex(), 30);
    AudioSource* bgm = SoundManager::Instance()->BGMSource();
    ASSERT_TRUE(bgm && bgm->clip);
    EXPECT_NE(bgm->clip->Name().find("TENSION"), std::string::npos) << bgm->clip->Name();
    std::vector<std::string> log;
    for (const auto& e : sm->GetLog()) log.push_back(e.SCRIPT);
    auto logged = [&](int line) { return std::find(log.begin(), log.end(), sm->GetScript(line)) != log.end(); };
    for (int line : {15, 20, 25, 26, 29}) EXPECT_TRUE(logged(line)) << "line " << line << " was read";
    for (int line : {21, 22, 23, 24}) EXPECT_FALSE(logged(line)) << "line " << line << " belongs to the branch not taken";
}
#endif
