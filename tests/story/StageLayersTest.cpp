/*
 * Checks how a story screen's stage (background effects, standing portrait, cut scenes) shares
 * time with the talk text. Some tests load an episode from JSON, then drive it with simulated time
 * and taps; others hand a record straight to one view's UpdateUI. The two routes meet in
 * EnableDirection: a view that holds the line keeps it true until its effect ends or a touch
 * finishes it. Tests that call a view directly often raise that flag by hand first, so that a
 * later false proves the view cleared it. Cut scenes also read and write the user data in
 * DataManager, so what was shown earlier matters there.
 */
#include "engine/ui/Animation.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UITexture.h"
#include "story/StoryScreenFixture.h"

#include <set>

using namespace story_test;

namespace {
class StageTest : public StoryScreenFixture {
protected:
    // The fades, the flicker and the lasting tints are all checked through this one node, so its
    // active state tells whether an overlay effect is on screen.
    Node* Overlay() const { return bg->EffectTexture()->GetNode(); }
    // Six plain lines that the scripted tests share. Stage records pair with them by INDEX, and an
    // episode may use fewer than six.
    const char* kTexts = R"([{"INDEX":1,"SCRIPT":"첫째 줄"},{"INDEX":2,"SCRIPT":"둘째 줄"},{"INDEX":3,"SCRIPT":"셋째 줄"},
                             {"INDEX":4,"SCRIPT":"넷째 줄"},{"INDEX":5,"SCRIPT":"다섯째 줄"},{"INDEX":6,"SCRIPT":"여섯째 줄"}])";
    // Completes the line if it is still going, then advances.
    void Next() {
        // The first tap is spent on completing a line that is still going, so moving on then takes
        // two taps; a finished line takes one. Tapping twice regardless would also cut short the
        // line that follows.
        if (d->IsEnableDirection()) Tap();
        Tap();
    }
};
}  // namespace

TEST_F(StageTest, FadeInHoldsTheTextForItsLengthAndATouchEndsIt) {
    Load(R"([{"INDEX":1,"BG":{"BG_IMG":"ROOF","BG_EFFECT":2}},{"INDEX":2,"BG":{"BG_EFFECT":2}}])", kTexts);
    d->Play();
    EXPECT_TRUE(bg->EnableDirection);
    EXPECT_TRUE(Overlay()->ActiveSelf());
    EXPECT_FALSE(talk->GetNode()->ActiveSelf()) << "the text waits for the fade";
    // Half of a 1.5 second fade: 75 steps of 0.01 bring the alpha to about 0.5. The 0.76 seconds
    // run below pass the end by one step, so the text has only just begun and is still typing.
    Run(0.75f, 0.01f);
    EXPECT_NEAR(bg->EffectTexture()->alpha, 0.5f, 0.02f);
    EXPECT_TRUE(talk->PrintText().empty());
    Run(0.76f, 0.01f);
    EXPECT_FALSE(bg->EnableDirection);
    EXPECT_FALSE(Overlay()->ActiveSelf());
    EXPECT_TRUE(talk->IsTyping());
    EXPECT_TRUE(bg->BGTexture()->mainTexture);

    Next();  // line 2 fades in again; a touch ends the fade and its text starts
    EXPECT_TRUE(bg->EnableDirection);
    Tap();
    EXPECT_FALSE(bg->EnableDirection);
    EXPECT_FALSE(Overlay()->ActiveSelf());
    EXPECT_FALSE(talk->PrintText().empty());
    EXPECT_EQ(d->GetCurrentIndex(), 2);
}

TEST_F(StageTest, FadeOutHidesTheTalkBoxAndTheNewPictureUntilItEnds) {
    Load(R"([{"INDEX":1,"BG":{"BG_IMG":"ROOF"}},{"INDEX":2,"BG":{"BG_IMG":"ROOF","BG_EFFECT":1}}])", kTexts);
    d->Play();
    Next();
    EXPECT_FALSE(talk->GetNode()->ActiveSelf());
    EXPECT_FALSE(bg->BGTexture()->GetNode()->ActiveSelf());
    // The new picture is hidden while the overlay fades, so it cannot appear too early. The two
    // runs add up to 1.49 seconds, by which time the picture and the talk box must both be back.
    Run(0.72f, 0.01f);
    EXPECT_NEAR(bg->EffectTexture()->alpha, 0.5f, 0.05f);
    Run(0.77f, 0.01f);
    EXPECT_TRUE(bg->BGTexture()->GetNode()->ActiveSelf());
    EXPECT_TRUE(talk->GetNode()->ActiveSelf());
    EXPECT_FALSE(Overlay()->ActiveSelf());
}

TEST_F(StageTest, FlickerBlinksTheWhiteOverlayForHalfASecond) {
    VN_BG_DATA flicker{"", 3};
    int ended = 0;
    // No episode is loaded here, so the test raises the flag itself and counts calls of the end
    // callback, which must come exactly once.
    bg->EnableDirection = true;
    bg->UpdateUI(flicker, [&] { ++ended; });
    std::vector<bool> shown;
    // Eight frames of 0.05 make 0.40 seconds, still inside the effect, and the overlay must be
    // seen both on and off in that time. Three more frames reach 0.55 seconds, past the half
    // second.
    for (int i = 0; i < 8; ++i) {
        Frames(1, 0.05f);
        shown.push_back(Overlay()->ActiveSelf());
    }
    EXPECT_EQ(ended, 0);
    EXPECT_NE(std::count(shown.begin(), shown.end(), true), 0);
    EXPECT_NE(std::count(shown.begin(), shown.end(), false), 0);
    Frames(3, 0.05f);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(Overlay()->ActiveSelf());
}

TEST_F(StageTest, ShakingLastsUntilTheNextEffectAndTheCameraIsReset) {
    Load(R"([{"INDEX":1,"BG":{"BG_IMG":"ROOF","BG_EFFECT":4}},{"INDEX":2},{"INDEX":3,"BG":{"BG_EFFECT":4}},{"INDEX":4,"BG":{"BG_EFFECT":5}}])",
         kTexts);
    d->Play();
    EXPECT_FALSE(bg->EnableDirection) << "shaking does not hold the line";
    EXPECT_TRUE(talk->IsTyping());
    // A set drops repeated offsets, so its size counts the different x values. Asking for more
    // than 10 out of 20 frames leaves room for chance repeats but fails if the camera sticks.
    std::set<float> xs;
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        Vector3 p = camera->localPosition;
        EXPECT_LE(std::abs(p.x), 5);
        EXPECT_LE(std::abs(p.y), 5);
        xs.insert(p.x);
    }
    EXPECT_GT(xs.size(), 10u) << "a new offset every frame";
    Next();  // line 2 has no effect: the camera is back
    EXPECT_EQ(bg->GetEffectType(), UIBackground::kTYPE::None);
    // A few frames pass before the check, so a shake that was still running would move the camera
    // off zero again.
    Frames(3);
    EXPECT_EQ(camera->localPosition, Vector3(0, 0, 0));
    Next();  // line 3 shakes, line 4 darkens: the shaking stops there
    Frames(3);
    EXPECT_NE(camera->localPosition, Vector3(0, 0, 0));
    Next();
    Frames(3);
    EXPECT_EQ(camera->localPosition, Vector3(0, 0, 0));
}

TEST_F(StageTest, LastingOverlaysStayUntilALineWithoutEffect) {
    struct Case {
        int effect;
        float tint, alpha;
    };
    // Each row pairs an effect number with the overlay it must leave: 5 halves the tint at full
    // alpha, 6 keeps the tint but halves the alpha, and 7 changes neither.
    const Case cases[] = {{5, 0.5f, 1}, {6, 1, 0.5f}, {7, 1, 1}};
    for (const Case& c : cases) {
        std::string episode = R"([{"INDEX":1,"BG":{"BG_IMG":"ROOF","BG_EFFECT":)" + std::to_string(c.effect) +
                              R"(}},{"INDEX":2},{"INDEX":3,"BG":{"BG_IMG":"ROOF"}}])";
        Load(episode.c_str(), kTexts);
        d->Play();
        EXPECT_TRUE(talk->IsTyping()) << "the text follows at once";
        EXPECT_TRUE(Overlay()->ActiveSelf()) << c.effect;
        EXPECT_TRUE(bg->EffectTexture()->mainTexture) << c.effect;
        EXPECT_FLOAT_EQ(bg->EffectTexture()->color.r, c.tint);
        EXPECT_FLOAT_EQ(bg->EffectTexture()->alpha, c.alpha);
        Run(1);
        EXPECT_TRUE(Overlay()->ActiveSelf()) << "stays through its own line";
        Next();  // an empty background record
        EXPECT_FALSE(Overlay()->ActiveSelf()) << c.effect;
        EXPECT_FALSE(bg->EffectTexture()->mainTexture);
        Next();
        Tap();
    }
}

TEST_F(StageTest, StandingPortraitShowsOnlyStandingNonHeroineSpeakers) {
    struct Case {
        VN_CHARACTER_DATA data;
        bool shown, face;
    };
    // The values run stand, code, face. {1, 3, 2} stands with face sprite "2"; {1, 3, 0} stands
    // with the face node off, since 0 means no face; {0, 3, 2} does not stand at all.
    const Case cases[] = {
        {{1, 3, 2}, true, true},
        {{1, 3, 0}, true, false},
        {{0, 3, 2}, false, false},
        {{1, 2, 2}, false, false},  // the heroine stands only in the talk box
        {{1, 1, 5}, false, false},
    };
    for (const Case& c : cases) {
        character->EnableDirection = true;
        character->UpdateUI(c.data);
        EXPECT_FALSE(character->EnableDirection) << "never holds the line";
        EXPECT_EQ(character->GetNode()->ActiveSelf(), c.shown) << c.data.CHAR_CODE << "/" << c.data.CHAR_STAND;
        // The sprites are checked only for a portrait that is shown; a hidden one has just its
        // node state to test.
        if (!c.shown) continue;
        UISprite* body = character->BodySprite();
        EXPECT_EQ(body->spriteName, "char");
        EXPECT_EQ(body->width, 300);
        EXPECT_EQ(body->height, 620);
        EXPECT_EQ(character->FaceSprite()->GetNode()->ActiveSelf(), c.face);
        if (c.face) {
            EXPECT_EQ(character->FaceSprite()->spriteName, std::to_string(c.data.CHAR_FACE));
            EXPECT_EQ(character->FaceSprite()->GetNode()->localPosition.y, 520);
        }
    }
    // Off and On only toggle a portrait that is already set: it comes back without another
    // UpdateUI.
    character->UpdateUI({1, 3, 1});
    character->Notify(UICharacter::kNOTIFY::Off);
    EXPECT_FALSE(character->GetNode()->ActiveSelf());
    character->Notify(UICharacter::kNOTIFY::On);
    EXPECT_TRUE(character->GetNode()->ActiveSelf());
}

TEST_F(StageTest, CutSceneWaitsForItsEntranceThenForATapOnThePicture) {
    Load(R"([{"INDEX":1,"BG":{"BG_IMG":"ROOF"},"CUT_SCENE":{"CUT_NAME":12,"CUT_X":10,"CUT_Y":100}},{"INDEX":2}])", kTexts);
    d->Play();
    UITexture* tex = cut->Texture();
    EXPECT_TRUE(cut->GetNode()->ActiveSelf());
    EXPECT_EQ(tex->width, 600);
    EXPECT_EQ(tex->height, 400);
    EXPECT_EQ(tex->GetNode()->localPosition, Vector3(10, 100, 0));
    EXPECT_TRUE(cut->GetAnimation()->IsPlaying());
    // The picture is recorded as soon as it appears, not when the player dismisses it.
    EXPECT_EQ(DataManager::Instance()->UserData().FOLLOWING.CUT_SCENE, std::vector<int>{12});
    Tap({10, 100});  // during the entrance: the picture takes the tap, nothing happens
    EXPECT_TRUE(cut->EnableDirection);
    EXPECT_FALSE(cut->IsTouchTextShown());
    // The entrance takes 0.6 seconds, so 0.7 is enough to finish it and bring up the touch prompt.
    // Only from then on does a tap on the picture release the line.
    Run(0.7f);
    EXPECT_TRUE(cut->IsTouchTextShown());
    Tap({10, 100});
    EXPECT_FALSE(cut->EnableDirection);
    EXPECT_EQ(d->GetCurrentIndex(), 1) << "the tap on the picture does not advance";
    Next();
    EXPECT_EQ(d->GetCurrentIndex(), 2);
    EXPECT_TRUE(cut->GetNode()->ActiveSelf()) << "without CUT_CHECK it stays";

    // A touch from the player during the entrance jumps it near its end; the reader taps again.
    VN_CUTSCENE_DATA again{0, 13, 0, 0};
    cut->EnableDirection = true;
    cut->UpdateUI(again);
    // The first call does not release the line; it moves the animation to 0.5, leaving 0.1 of the
    // entrance. Running 0.2 completes that, and the second call then ends the hold.
    cut->FinishDirection();
    EXPECT_TRUE(cut->EnableDirection);
    EXPECT_NEAR(cut->GetAnimation()->Current()->time, 0.5f, 1e-4);
    Run(0.2f);
    cut->FinishDirection();
    EXPECT_FALSE(cut->EnableDirection);
}

// Auto mode never taps: a cut scene stays a moment after its entrance (shorter in fast auto),
// then the story goes on by itself; the touch prompt shows above the talk box meanwhile.
TEST_F(StageTest, InAutoModeACutSceneGoesOnAfterAPause) {
    for (kAUTO mode : {kAUTO::Auto, kAUTO::FastAuto}) {
        SCOPED_TRACE(EnumName(mode));
        Load(R"([{"INDEX":1,"BG":{"BG_IMG":"ROOF"},"CUT_SCENE":{"CUT_NAME":12}},{"INDEX":2}])", kTexts);
        d->Play();
        d->SetAuto(mode);
        float pause = mode == kAUTO::Auto ? UICutScene::kAUTO_DELAY : UICutScene::kFAST_AUTO_DELAY;
        // Stops 0.2 seconds before the scene is due to go on, so the hold and the prompt can be
        // checked in both modes.
        Run(0.6f + pause - 0.2f);  // the entrance, then most of the pause
        EXPECT_TRUE(cut->EnableDirection);
        EXPECT_TRUE(cut->IsTouchTextShown());
        Node* prompt = cut->GetNode()->Find("Root/TouchText");
        // The prompt and the talk box hang under different parents, so their local positions could
        // not be compared.
        EXPECT_GT(prompt->WorldPosition().y - 36, talk->GetNode()->Find("Root/BG")->WorldPosition().y + 132) << "above the talk box";
        EXPECT_EQ(d->GetCurrentIndex(), 1);
        // The limit of 300 frames makes a story that never advances fail the checks below instead
        // of looping forever.
        for (int i = 0; i < 300 && d->GetCurrentIndex() == 1; ++i) Frames(1);
        EXPECT_FALSE(cut->EnableDirection);
        EXPECT_EQ(d->GetCurrentIndex(), 2) << "the story went on by itself";
        d->SetAuto(kAUTO::None);
    }
}

TEST_F(StageTest, CharacterCutSceneShowsOncePerRound) {
    VN_CUTSCENE_DATA c905{0, 905, 0, 0};
    // Both pictures are marked as seen in this round, yet only 905 is skipped. Being in the list
    // is therefore not enough; the picture must also be a character cut scene.
    DataManager::Instance()->MutableUserData().ROUND.CUT_SCENE = {905, 12};
    cut->EnableDirection = true;
    cut->UpdateUI(c905);
    EXPECT_FALSE(cut->EnableDirection);
    EXPECT_FALSE(cut->GetNode()->ActiveSelf());
    // A skipped scene leaves no record, which is why the final list holds 12 before 905, in the
    // order they were really shown.
    EXPECT_TRUE(DataManager::Instance()->UserData().FOLLOWING.CUT_SCENE.empty());
    // Other cut scenes show however often they were seen.
    cut->EnableDirection = true;
    cut->UpdateUI({0, 12, 0, 0});
    EXPECT_TRUE(cut->EnableDirection);
    // A new round shows the character cut scene again.
    DataManager::Instance()->MutableUserData().ROUND.CUT_SCENE.clear();
    cut->UpdateUI(c905);
    EXPECT_TRUE(cut->GetNode()->ActiveSelf());
    EXPECT_TRUE(cut->Texture()->mainTexture);
    EXPECT_EQ(DataManager::Instance()->UserData().FOLLOWING.CUT_SCENE, (std::vector<int>{12, 905}));
}

TEST_F(StageTest, CutCheckTakesTheCutSceneDownAtTheNextEmptyRecord) {
    struct Case {
        const char* name;
        std::vector<VN_CUTSCENE_DATA> lines;
        std::vector<bool> shownAfter;
    };
    const VN_CUTSCENE_DATA empty{};
    // The first value of a record is the check and the second the picture, 0 meaning none. In the
    // second case picture 12 survives two empty records, {1, 0, 0, 0} sets the check while the
    // picture still shows, and the empty record after it takes the picture down.
    const Case cases[] = {
        {"check on its own line", {{1, 905, 0, 0}, empty, empty}, {true, false, false}},
        {"no check stays through empty records", {{0, 12, 0, 0}, empty, empty, {1, 0, 0, 0}, empty}, {true, true, true, true, false}},
        {"a later picture replaces it", {{0, 12, 0, 0}, {0, 13, 0, 0}, empty}, {true, true, true}},
        {"check with a new picture", {{0, 12, 0, 0}, {1, 13, 0, 0}, empty}, {true, true, false}},
    };
    for (const Case& c : cases) {
        cut->Hide();
        // Fresh user data keeps pictures seen in an earlier case from affecting this one.
        DataManager::Instance()->MutableUserData() = USER_DATA{};
        for (size_t i = 0; i < c.lines.size(); ++i) {
            cut->EnableDirection = true;
            cut->UpdateUI(c.lines[i]);
            EXPECT_EQ(cut->GetNode()->ActiveSelf(), c.shownAfter[i]) << c.name << " line " << i + 1;
            // Taking the scene down must also drop its texture and clear its alpha, not just
            // switch off the node.
            if (!c.shownAfter[i]) {
                EXPECT_FALSE(cut->Texture()->mainTexture) << c.name;
                EXPECT_EQ(cut->Texture()->alpha, 0) << c.name;
            }
        }
    }
    // The last picture is the one shown when a later picture replaced it.
    cut->Hide();
    cut->UpdateUI({0, 12, 0, 0});
    cut->UpdateUI({0, 13, 0, 0});
    // Picture 13 is 500 wide and picture 12 is 600, so the width tells which of them is on screen.
    EXPECT_EQ(cut->Texture()->width, 500);
}

TEST_F(StageTest, UnknownEffectAndMissingPicturePlayAsNothing) {
    // Effect 9 matches no known effect and falls back to None, and the unknown place name leaves
    // the background without a texture. Neither may hold the line.
    Load(R"([{"INDEX":1,"BG":{"BG_IMG":"NO_SUCH_PLACE","BG_EFFECT":9}}])", kTexts);
    d->Play();
    EXPECT_EQ(bg->GetEffectType(), UIBackground::kTYPE::None);
    EXPECT_FALSE(bg->EnableDirection);
    EXPECT_FALSE(Overlay()->ActiveSelf());
    EXPECT_FALSE(bg->BGTexture()->mainTexture);
    EXPECT_TRUE(talk->IsTyping()) << "the line goes on";
}

TEST_F(StageTest, DisposingTheBackgroundEndsItsEffectAndDropsThePictures) {
    // Effect 5 is a lasting overlay that would not end by itself, so it is the disposal that must
    // bring it down.
    VN_BG_DATA dark{"ROOF", 5};
    bg->EnableDirection = true;
    bg->UpdateUI(dark, nullptr);
    bg->DisposeObject();
    EXPECT_FALSE(Overlay()->ActiveSelf());
    EXPECT_FALSE(bg->BGTexture()->mainTexture);
    EXPECT_FALSE(bg->EnableDirection);
}
