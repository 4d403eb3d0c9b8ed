// The ending selector, the credits and the caution screen on the real story director, with
// the hooks the game installs at sign-in.
#include "app/CompositionRoot.h"
#include "story/DirectorSceneFixture.h"
#include "story/UICaution.h"
#include "story/UICredit.h"
#include "story/UIEndingSelector.h"
#include "engine/render/Texture.h"
#include "engine/ui/Animation.h"
#include "engine/ui/UITexture.h"

using namespace director_test;

namespace {

// A two-step episode; its steps and the texts below share the INDEX values 1 and 2.
constexpr const char* kEpisode = R"([{"INDEX":1,"BG":{"BG_IMG":"NIGHT"}},{"INDEX":2}])";
constexpr const char* kTexts = R"([{"INDEX":1,"SCRIPT":"새벽이 왔다."},{"INDEX":2,"SCRIPT":"끝"}])";

// The smallest set of scripts that offers a choice of endings: story 20 leads to 201 (happy), 202
// (normal) and 203 (true) through RESULT_INDEX. Among the credits, the row with an empty STRING is
// there to produce a blank line.
std::map<std::string, std::string> Scripts() {
    return {{"Pre/Scripts/DIRECTION_SEQ.json",
             R"([{"INDEX":20,"SCEN_NUMBER":1,"NEXT_SCEN_NUMBER":2,"DIRECTION_FILE":"EP","SCRIPT_FILE":"EP","TYPE":2}])"},
            {"Pre/Scripts/ENDING_SEQ.json",
             R"([{"INDEX":201,"SCEN_NUMBER":1,"DIRECTION_FILE":"EP","SCRIPT_FILE":"EP","TYPE":92,"RESULT_INDEX":20},
                 {"INDEX":202,"SCEN_NUMBER":2,"DIRECTION_FILE":"EP","SCRIPT_FILE":"EP","TYPE":93,"RESULT_INDEX":20},
                 {"INDEX":203,"SCEN_NUMBER":3,"DIRECTION_FILE":"EP","SCRIPT_FILE":"EP","TYPE":91,"RESULT_INDEX":20}])"},
            {"Pre/Scripts/BAD_ENDING.json", "[]"},
            {"Pre/Scripts/SELECT.json", "[]"},
            {"Pre/Scripts/EP.json", kEpisode},
            {"Pre/Scripts/Korean/EP.json", kTexts},
            {"Pre/Scripts/Korean/ENDINGCREDIT.json",
             R"([{"INDEX":1,"STRING":"만든 사람들"},{"INDEX":2,"STRING":""},{"INDEX":3,"STRING":"기획  한서윤"},
                 {"INDEX":4,"STRING":"그림  이도현"},{"INDEX":5,"STRING":"음악  박하람"},{"INDEX":6,"STRING":"함께해 주셔서 고맙습니다"}])"},
            {"Pre/Scripts/Korean/STRING_SERVER.json",
             R"([{"INDEX":51031,"STRING":"두 개의 결말이 당신을 기다립니다. 하나를 골라 주세요."},
                 {"INDEX":209,"STRING":"이름을 입력해 주세요"}])"}};
}

class EndingScreensTest : public DirectorScene<GameFixture> {
protected:
    // The singletons are destroyed before the scene is built, so that it picks up new ones.
    // Pictures, user data and the ending presenter follow, because they need the managers that
    // SetUpScene creates.
    void SetUp() override {
        GameFixture::SetUp();
        DataManager::DestroyInstance();
        NetworkManager::DestroyInstance();
        NetworkManager::GetHooks() = {};
        SetUpScene(Scripts());
        auto picture = [](uint32_t rgb) { return story_test::Png(360, 640, [=](int, int) { return story_test::Rgba(rgb); }); };
        // The picture names are 9000 followed by the scene number of the ending, so scenes 1 to 3
        // have an illustration.
        Hold("illust", {{"Pre/Textures/Illust/90001.png", picture(0xE9A23B)},
                        {"Pre/Textures/Illust/90002.png", story_test::NightStreetPng()},
                        {"Pre/Textures/Illust/90003.png", picture(0x3A3E66)}});
        CompositionRoot::InstallEndingPresenter();
        // No interstitial ever: the lobby follows at once when there are no credits.
        DataManager::Instance()->SetValueTable({{Constants::kIVALUE_INTERSTITIAL_AD_MIN_SCEN_NUMBER, 100}});
        User().ROUND.MAIN_INDEX = 1;
        // Story 20 counts as finished in this round, and it is the RESULT_INDEX of all three
        // endings, so each of them can be reached.
        User().ROUND.COMPLETE_STORY = {20};
        DownloadManager::Instance()->SetEnabled(false);
        // Short fades keep the number of frames small; TearDownScene restores the normal length.
        UIFade::kDURING = 0.1f;
    }
    void TearDown() override {
        TearDownScene();
        GameFixture::TearDown();
        DataManager::DestroyInstance();
        NetworkManager::DestroyInstance();
    }
    UICredit* Credit() const { return gm->GetObject<UICredit>(); }
    // Plays frames of `dt` until the credits have gone; the seconds that took (-1: not in 60 s).
    float SecondsUntilCreditsClose(float dt) {
        // The result is a whole number of frames, so it can exceed the true duration by up to one
        // dt. The limit turns credits that never close into -1, which fails the callers' checks
        // instead of hanging the test.
        float t = 0;
        while (gm->HasKey<UICredit>()) {
            if (t > 60) return -1;
            this->Frames(1, dt);
            t += dt;
        }
        return t;
    }
};

}  // namespace

TEST_F(EndingScreensTest, EndingSelectorPlaysTheTouchedSideAndTheHappyEndingByDefault) {
    // These earlier endings make PlayEnding show the selector. Without them it prepares the happy
    // ending directly, as the credits test below relies on.
    User().SYNTHESIS.COMPLETE_STORY = {201, 202};  // a happy and a normal ending before
    struct Case {
        const char* name;
        // Both are empty for the case in which the selector is closed without a choice.
        std::optional<Vector2> touch, second;
        int played;
    };
    const Case cases[] = {
        {"true side", Vector2{0, 322}, Vector2{0, -322}, 203},
        {"happy side", Vector2{0, -322}, Vector2{0, 322}, 201},
        {"closed without a touch", std::nullopt, std::nullopt, 201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sm->PlayEnding());
        UIEndingSelector* selector = gm->GetObject<UIEndingSelector>();
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(sm->GetCurrentDirectionIndex(), 0) << "nothing is prepared before the choice";
        EXPECT_TRUE(PopupShown());
        EXPECT_EQ(PopupText(), "두 개의 결말이 당신을 기다립니다. 하나를 골라 주세요.");
        EXPECT_FALSE(selector->IsTitleShown());
        // The title stays hidden until the explanation popup has been confirmed.
        popup->OnBtnConfirm();
        EXPECT_TRUE(selector->IsTitleShown());
        Back();
        ASSERT_TRUE(gm->HasKey<UIEndingSelector>()) << "the back key is ignored";
        if (c.touch) {
            Tap(*c.touch);
            // The second tap lands on the opposite side while the animation is still running; if
            // it counted, the wrong ending would be played.
            Tap(*c.second);  // the first touch decides
            EXPECT_TRUE(gm->HasKey<UIEndingSelector>()) << "the selection animation plays first";
            Run(2.5f);
        } else {
            // Popping the layer directly stands for a close without a choice, which must fall back
            // to ending 201.
            gm->Pop<UIEndingSelector>();
            Frames(1);
        }
        EXPECT_FALSE(gm->HasKey<UIEndingSelector>());
        EXPECT_EQ(sm->GetCurrentDirectionIndex(), c.played);
        EXPECT_TRUE(gm->HasKey<UIEntryPopup>()) << "the chosen ending starts from its entry popup";
        // The next case expects a direction index of 0 and no entry popup, so both are undone
        // here.
        sm->Reset();
        gm->Pop<UIEntryPopup>();
        Frames(1);
    }
}

TEST_F(EndingScreensTest, CreditsRollAfterAFirstHappyEndingButNotAfterAReplay) {
    ASSERT_TRUE(sm->PlayEnding());
    ASSERT_EQ(sm->GetCurrentDirectionIndex(), 201);
    Enter();
    // Earlier steps may already have shown the lobby, so the checks below count from this value.
    int shown = lobby->shown;
    sm->EndStory();  // what follows the server's answer to the finished round
    Frames(20);
    UICredit* credit = Credit();
    ASSERT_NE(credit, nullptr);
    EXPECT_EQ(lobby->shown, shown) << "the lobby waits for the credits";
    EXPECT_EQ(credit->IllustrationPath(), "Textures/Illust/90001");
    ASSERT_NE(credit->Illustration(), nullptr);
    EXPECT_NE(credit->Illustration()->mainTexture, nullptr);
    // Each row ends with a line break, the last one included, and the empty row becomes the blank
    // line after the heading.
    EXPECT_EQ(credit->Label()->GetText(), "만든 사람들\n\n기획  한서윤\n그림  이도현\n음악  박하람\n함께해 주셔서 고맙습니다\n");
    // Also fails on -1, the value for credits that never closed.
    EXPECT_GT(SecondsUntilCreditsClose(1 / 60.f), 0);
    EXPECT_EQ(lobby->shown, shown + 1);

    // A replayed happy ending closes straight into the lobby.
    ASSERT_TRUE(sm->EndingReplay(201));
    Enter();
    // Ends the replayed episode. The lobby count rises to two above the starting value: one for
    // the credits that closed and one for this replay.
    sm->FinishEpisode(false);
    Frames(20);
    EXPECT_FALSE(gm->HasKey<UICredit>());
    EXPECT_EQ(lobby->shown, shown + 2);
}

TEST_F(EndingScreensTest, CreditsLastTheSameTimeAtAnyFrameRate) {
    std::vector<float> seconds;
    for (float dt : {1 / 30.f, 1 / 60.f, 1 / 144.f}) {
        // Calls the installed hook directly, which opens the credits without playing an ending
        // first.
        ScriptManager::GetHooks().showCredit(1);
        ASSERT_NE(Credit(), nullptr);
        // The text hangs from the bottom edge and scrolls until it has left at the top.
        UILabel* label = Credit()->Label();
        // The bottom edge of a screen 1280 high, with the origin in its centre.
        EXPECT_FLOAT_EQ(label->GetNode()->localPosition.y, -640);
        // The text has to cross the full screen height and then its own height before its last
        // line is gone.
        EXPECT_FLOAT_EQ(Credit()->RemainMoveY(), 1280 + label->MeasuredHeight());
        // The speed is given per frame at a fixed reference rate, so the product is in units per
        // second and does not depend on dt.
        float expected = Credit()->RemainMoveY() / (UICredit::kDEFAULT_SPEED * UICredit::kFRAME_RATE);
        float t = SecondsUntilCreditsClose(dt);
        // The credits can close only on a frame, so the measured time may be off by up to one dt.
        EXPECT_NEAR(t, expected, dt + 1e-3f) << "at " << 1 / dt << " frames a second";
        seconds.push_back(t);
    }
    // The slowest rate has the coarsest steps, so its frame length bounds the difference between
    // the runs.
    EXPECT_NEAR(seconds.front(), seconds.back(), 1 / 30.f);
    EXPECT_GT(seconds.front(), 4) << "the screen height and the text scroll past";
}

TEST_F(EndingScreensTest, CreditsTapTogglesFastAndBackKeyReturnsToTheLobby) {
    // Scene 12 shows that the number is appended without padding: the name becomes 900012. No such
    // picture is held, so the loop checks the path and not the texture.
    for (int scene : {3, 12}) {
        ScriptManager::GetHooks().showCredit(scene);
        ASSERT_NE(Credit(), nullptr);
        EXPECT_EQ(Credit()->IllustrationPath(), "Textures/Illust/9000" + std::to_string(scene));
        gm->Pop<UICredit>();
    }
    ScriptManager::GetHooks().showCredit(3);
    UICredit* credit = Credit();
    ASSERT_NE(credit->Illustration()->mainTexture, nullptr);
    // Measures the distance covered in one second as the drop in what remains, so it works from
    // any point of the scroll.
    auto scrolledInOneSecond = [&] {
        float before = credit->RemainMoveY();
        Run(1);
        return before - credit->RemainMoveY();
    };
    // 300 units a second is 5 units per frame at 60 frames; the tolerance of 6 allows for one
    // frame more or less. At double speed a frame covers 10 units, hence 12 below.
    EXPECT_NEAR(scrolledInOneSecond(), 300, 6);
    Tap({0, 0});
    EXPECT_TRUE(credit->IsFast());
    EXPECT_NEAR(scrolledInOneSecond(), 600, 12);
    Tap({0, 0});
    EXPECT_FALSE(credit->IsFast()) << "a second tap returns to the normal speed";
    EXPECT_NEAR(scrolledInOneSecond(), 300, 6);
    // Read just before the back key, so that the difference of one belongs to this close.
    int shown = lobby->shown;
    Back();
    EXPECT_FALSE(gm->HasKey<UICredit>());
    EXPECT_EQ(lobby->shown, shown + 1);
}

// The checks follow one timeline: half visible at 0.5 s, fully visible at 1.5 s, half faded at
// about 2.5 s and gone by about 3.1 s. The back key adds two frames on the way, which is one
// reason for the wider tolerance in the second half.
TEST_F(EndingScreensTest, CautionFadesInStaysAndFadesOutThenTellsTheLobbyToPlay) {
    gm->Push<UICaution>(Constants::kPREFAB_UI_CAUTION);
    UICaution* caution = gm->GetObject<UICaution>();
    ASSERT_NE(caution, nullptr);
    EXPECT_FLOAT_EQ(caution->Alpha(), 0);
    Run(0.5f);
    EXPECT_NEAR(caution->Alpha(), 0.5f, 0.05f);
    Run(1.0f);
    EXPECT_FLOAT_EQ(caution->Alpha(), 1);
    Back();
    EXPECT_TRUE(gm->HasKey<UICaution>()) << "the back key is ignored";
    // The lobby must hear nothing while the notice is still on screen; the message belongs to its
    // end.
    EXPECT_TRUE(lobby->notes.empty());
    Run(1.0f);
    EXPECT_NEAR(caution->Alpha(), 0.5f, 0.1f);
    Run(0.6f);
    EXPECT_FALSE(gm->HasKey<UICaution>());
    EXPECT_EQ(lobby->notes, std::vector<std::string>{"Play"});
}

#include "engine/render/Font.h"
#include "engine/render/SDLRenderer.h"
#include "story/UIInputNickName.h"
#include "support/FramePixels.h"

namespace {
using StoryScreensRenderTest = EndingScreensTest;
// Red must be strong and exceed blue by more than 60; green is ignored. The amber of picture
// 90001, 0xE9A23B, has red 233 and blue 59 and passes, while a grey of 200 in all channels does
// not.
bool WarmPixel(uint8_t r, uint8_t g, uint8_t b) { return r > 150 && r > b + 60; }
}  // namespace

// Runs on the same fixture under another suite name, so the rendering tests can be filtered
// separately. Without the font the text would be missing, so they are skipped instead of failing.
TEST_F(StoryScreensRenderTest, CreditsOverTheEndingIllustration) {
    if (!Font::Available()) GTEST_SKIP() << "fonts-nanum is not installed";
    SDLRenderer renderer;
    ASSERT_TRUE(renderer.Open({true, 1, "test"}));
    ScriptManager::GetHooks().showCredit(2);
    // At 300 units a second the text climbs 750 units, from -640 to about 110. That places its
    // lines in the middle of the screen when the picture is taken.
    Run(2.5f);
    renderer.Render();
    std::string shot = ShotPath("story-credits");
    ASSERT_TRUE(renderer.SaveScreenshot(shot));
    // Light credit lines down the middle over the dimmed picture; the lit windows still show.
    EXPECT_GT(CountPixels(shot, {100, 250, 520, 700}, LightPixel), 800);
    // The limits are lower than in WarmPixel because the illustration is darkened behind the text.
    auto dimmedAmber = [](uint8_t r, uint8_t, uint8_t b) { return r > 80 && r > b + 40; };
    EXPECT_GT(CountPixels(shot, {0, 600, 720, 680}, dimmedAmber), 2000);
}

// Compares the two halves with each other instead of with fixed colours: the lower one needs more
// than twice as many warm pixels as the upper one. Rectangles are given as left, top, width and
// height in screen pixels, with the top at 0.
TEST_F(StoryScreensRenderTest, EndingSelectorWithItsTwoSides) {
    if (!Font::Available()) GTEST_SKIP() << "fonts-nanum is not installed";
    SDLRenderer renderer;
    ASSERT_TRUE(renderer.Open({true, 1, "test"}));
    // Two earlier endings are needed for the selector to appear at all.
    User().SYNTHESIS.COMPLETE_STORY = {201, 202};
    ASSERT_TRUE(sm->PlayEnding());
    // Confirming the popup uncovers the selector and brings up its title, which the light-pixel
    // check relies on.
    popup->OnBtnConfirm();
    Frames(2);
    renderer.Render();
    std::string shot = ShotPath("story-ending-selector");
    ASSERT_TRUE(renderer.SaveScreenshot(shot));
    // The dawn below is warm, the night tower above is not; both captions and the title are light.
    EXPECT_GT(CountPixels(shot, {0, 660, 720, 620}, WarmPixel), 20 * CountPixels(shot, {0, 0, 720, 620}, WarmPixel) / 10);
    // The band from 540 to 740 lies across the border between the two pictures.
    EXPECT_GT(CountPixels(shot, {0, 540, 720, 200}, LightPixel), 400);
    EXPECT_GT(CountPixels(shot, {160, 40, 400, 80}, AmberPixel), 100) << "the true side's amber caption";
}

TEST_F(StoryScreensRenderTest, CautionNotice) {
    if (!Font::Available()) GTEST_SKIP() << "fonts-nanum is not installed";
    SDLRenderer renderer;
    ASSERT_TRUE(renderer.Open({true, 1, "test"}));
    gm->Push<UICaution>(Constants::kPREFAB_UI_CAUTION);
    // At 1.5 s the notice has finished fading in and has not begun to fade out, so the colours are
    // at full strength.
    Run(1.5f);
    renderer.Render();
    std::string shot = ShotPath("story-caution");
    ASSERT_TRUE(renderer.SaveScreenshot(shot));
    // The area holds 44,000 pixels, so about 7 percent of them must be light.
    EXPECT_GT(CountPixels(shot, {260, 280, 200, 220}, LightPixel), 3000) << "the moon";
    EXPECT_GT(CountPixels(shot, {40, 540, 640, 340}, LightPixel), 1500) << "the notice";
}

TEST_F(StoryScreensRenderTest, NickNameInput) {
    if (!Font::Available()) GTEST_SKIP() << "fonts-nanum is not installed";
    SDLRenderer renderer;
    ASSERT_TRUE(renderer.Open({true, 1, "test"}));
    gm->Push<UIInputNickName>(Constants::kPREFAB_UI_INPUT_NICKNAME);
    // Two frames let the new layer settle before it is drawn.
    Frames(2);
    renderer.Render();
    std::string shot = ShotPath("story-nickname");
    ASSERT_TRUE(renderer.SaveScreenshot(shot));
    EXPECT_GT(CountPixels(shot, {180, 362, 360, 60}, LightPixel), 300) << "the title";
    EXPECT_GT(CountPixels(shot, {100, 560, 520, 100}, LightPixel), 200) << "the field's hint";
    // The area is 360 by 96, or 34,560 pixels. Requiring more than 15,000 means the button's face
    // has to be filled; an amber caption or outline alone would not be enough.
    EXPECT_GT(CountPixels(shot, {180, 762, 360, 96}, AmberPixel), 15000) << "the submit button";
}
