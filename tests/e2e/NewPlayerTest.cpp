#ifdef NM_HAVE_SERVER
// A new player from the first start of a fresh install: the download, a guest sign-in, the
// caution screen, the prologue and the first episode (through its bad ending, given up), back
// to the lobby with the next caption; then the client is closed and started again, from the cache.
#include "e2e/ClientFixture.h"

namespace {
using NewPlayerTest = ClientFixture;

int MainIndex() { return DataManager::Instance()->UserData().ROUND.MAIN_INDEX; }
}  // namespace

TEST_F(NewPlayerTest, FromTheFirstStartThroughTheFirstEpisodesBackToTheLobbyThenASecondStartFromTheCache) {
    FirstStartAsGuest();
    Play("until-top UICaution 20\nscreenshot e2e-caution\n");
    // The caution screen closes by itself and the prologue begins.
    ASSERT_TRUE(Until([] { return ScriptManager::Instance()->IsPlay(); }, 30));
    bool portrait = false;
    int badEndings = 0;
    auto popup = [&] {
        if (IsBadEndingPopup()) {
            ++badEndings;
            TapPath("UIBasePopup/Root/YesNo/BtnNo");  // give up: the episode starts again
        } else if (Visible("UIBasePopup/Root/YesNo/BtnYes")) {
            TapPath("UIBasePopup/Root/YesNo/BtnYes");
        } else if (Visible("UIBasePopup/Root/BtnConfirm")) {
            TapPath("UIBasePopup/Root/BtnConfirm");
        }
        Idle();
    };
    ASSERT_TRUE(ReadUntil([&] {
        if (!portrait && TopName() == "UIScriptOption" && Visible("UICharacter/Root") && ScriptManager::Instance()->GetCurrentIndex() >= 10) {
            Frames(90);  // the line typed in full
            portrait = Shot("e2e-typed-line");
        }
        return MainIndex() >= 3 && TopName() == "UILobby";
    }, 240, popup));
    ASSERT_TRUE(Idle());
    EXPECT_GE(badEndings, 1) << "the first episode's first answer is fatal";
    Frames(30);
    EXPECT_EQ(Text("UILobby/Root/Caption/LabelEpisodeIndex"), std::to_string(MainIndex()));
    Shot("e2e-lobby");
    Json record = ServerRecord();
    EXPECT_EQ(record["ROUND"]["MAIN_INDEX"], MainIndex());
    EXPECT_EQ(record["TUTORIAL"], DataManager::Instance()->UserData().TUTORIAL);
    const auto saved = DataManager::Instance()->UserData().ROUND.MAIN_INDEX;

    // Closed and started again: no download question, the stored guest sign-in, the lobby.
    StopClient();
    StartClient();
    bool asked = false;
    ASSERT_TRUE(Until([&] {
        if (Visible("UIBasePopup/Root/YesNo/BtnYes")) asked = true;
        return TopName() == "UILobby";
    }, 60)) << "top " << TopName();
    EXPECT_FALSE(asked) << "everything comes from the cache";
    EXPECT_EQ(MainIndex(), saved);
    Frames(30);
    EXPECT_EQ(Text("UILobby/Root/Caption/LabelEpisodeIndex"), std::to_string(saved));
}
#endif
