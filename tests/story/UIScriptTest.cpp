/*
 * Drives the story's talk box, its option buttons and the reading log with simulated frames and
 * touches, and checks what a reader would see. A line enters through Say or a loaded episode;
 * frames then reveal its text, hold it for the voice and the end pause, and at last raise
 * talkDone, which the tests count. Auto mode set on the director reaches the box, and the lines
 * shown are collected there for the log screen. Opening the log or the give-up question pauses the
 * story, and closing either without giving up resumes it. Timings are measured in simulated
 * frames, so the tolerances follow from the frame length.
 */
#include "core/UITweenAlpha.h"
#include "engine/audio/AudioClip.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UISprite.h"
#include "engine/Utf8.h"
#include "story/StoryScreenFixture.h"
#include "story/UIScriptLog.h"
#include "story/UIScriptLogSlot.h"

using namespace story_test;

namespace {
class TalkBoxTest : public StoryScreenFixture {
protected:
    // What the box has revealed after each typing step (one step per 0.26 s frame at speed 1).
    std::vector<std::string> Steps(const std::string& text) {
        // A frame of 0.26 s is just longer than the 0.25 s a character takes at speed 1, so each
        // frame reveals one step. The limit of 40 frames keeps a line that never finishes from
        // hanging the test.
        Say(text);
        std::vector<std::string> out;
        for (int i = 0; i < 40 && talk->IsTyping(); ++i) {
            Frames(1, 0.26f);
            out.push_back(talk->PrintText());
        }
        return out;
    }
    Node* Find(const char* path) const { return talk->GetNode()->Find(path); }
};
}  // namespace

TEST_F(TalkBoxTest, MarkupIsRevealedWholeWithTheCharacterAfterIt) {
    struct Case {
        std::string text;
        std::vector<std::string> steps;
    };
    // A tag takes no step of its own when a character follows: the first step of the first case
    // already holds the opening tag and the H. The closing tag there has nothing behind it, so it
    // comes as a third step. In the second case it arrives together with the last syllable, which
    // leaves two steps.
    const Case cases[] = {
        {"[ff0000]Hi[-]", {"[ff0000]H", "[ff0000]Hi", "[ff0000]Hi[-]"}},
        {"[E9A23B]가[-]나", {"[E9A23B]가", "[E9A23B]가[-]나"}},
        // Five digits are no colour code: every unit shows as text.
        {"[12345]a", {"[", "[1", "[12", "[123", "[1234", "[12345", "[12345]", "[12345]a"}},
        {"A[-", {"A", "A[-"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Steps(c.text), c.steps) << c.text;
        // The label shows the revealed text wrapped in the box's text colour, while PrintText
        // gives it without that wrapping.
        EXPECT_EQ(talk->TalkLabel()->GetText(), "[2C2F50]" + c.text + "[-]") << c.text;
    }
}

TEST_F(TalkBoxTest, SpeedFactorSetsTheTimePerCharacter) {
    // The time per character is 0.25 s divided by the factor, so 4 gives 0.0625 s. A factor of 0
    // means that none is set and counts as 1.
    const std::pair<float, float> cases[] = {{0, 0.25f}, {2, 0.125f}, {0.5f, 0.5f}, {4, 0.0625f}};
    const float dt = 0.001f;
    for (auto [speed, perChar] : cases) {
        Say("가나다라마바사", speed);
        std::vector<float> revealAt;
        size_t shown = 0;
        float t = 0;
        for (int i = 0; i < 5000 && talk->IsTyping(); ++i) {
            Frames(1, dt);
            t += dt;
            // A reveal is noticed by the change in length, and its time is noted at the end of
            // that frame. Seven characters must therefore give seven entries; two characters in
            // one frame would leave fewer.
            if (Utf8::Length(talk->PrintText()) != shown) {
                shown = Utf8::Length(talk->PrintText());
                revealAt.push_back(t);
            }
        }
        ASSERT_EQ(revealAt.size(), 7u) << speed;
        EXPECT_NEAR(revealAt[0], dt, 1e-6) << "the first character shows on the first frame";
        // Both ends of an interval are known only to the frame, hence the tolerance of two frames.
        for (size_t k = 1; k < revealAt.size(); ++k) EXPECT_NEAR(revealAt[k] - revealAt[k - 1], perChar, 2 * dt) << speed;
    }
}

// The settings' text speed multiplies the line's own speed factor; the auto speed is how long a
// finished line stays in auto mode (and only there) before the story goes on.
TEST_F(TalkBoxTest, SpeedSettingsSetTheTypingAndTheAutoModesPause) {
    struct Case {
        int textSpeed, autoSpeed;
        float lineSpeed;
        bool autoMode;
        float perChar, endPause;
    };
    // Text speeds 0, 1 and 2 multiply the typing speed by 0.6, 1 and 1.8. In the third row the
    // line's factor 2 first halves 0.25 s to 0.125 s, and dividing by 0.6 gives about 0.208 s per
    // character. In auto mode, auto speeds 0 and 2 add 2 s and 0.45 s to the end pause of 0.25 s;
    // the rows without auto mode keep the bare pause.
    const Case cases[] = {
        {1, 1, 0, false, 0.25f, 0.25f},
        {2, 1, 0, false, 0.25f / 1.8f, 0.25f},
        {0, 1, 2, false, 0.125f / 0.6f, 0.25f},  // the line's own factor still applies
        {1, 0, 0, true, 0.25f, 0.25f + 2.0f},
        {1, 2, 0, true, 0.25f, 0.25f + 0.45f},
    };
    const float dt = 0.005f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.textSpeed) + "/" + std::to_string(c.autoSpeed) + (c.autoMode ? " auto" : ""));
        // The whole configuration is copied and written back, so that the settings not under test
        // keep their values.
        CONFIG_DATA config = DataManager::Instance()->ConfigData();
        config.TEXT_SPEED = c.textSpeed;
        config.AUTO_SPEED = c.autoSpeed;
        DataManager::Instance()->SetConfigData(config);
        d->SetAuto(c.autoMode ? kAUTO::Auto : kAUTO::None);
        // The counter runs on over all the cases, so the end of a line is seen as a step up from
        // here.
        int before = talkDone;
        Say("가나다", c.lineSpeed);
        // The negative value means that typing has not ended yet; only the first frame without
        // typing sets it.
        float t = 0, typed = -1;
        for (int i = 0; i < 4000 && talkDone == before; ++i) {
            Frames(1, dt);
            t += dt;
            if (typed < 0 && !talk->IsTyping()) typed = t;
        }
        ASSERT_EQ(talkDone, before + 1);
        // The first character comes with the first frame, so three characters need only two
        // intervals: 0.005 + 2 x 0.25 = 0.505 s in the first row.
        EXPECT_NEAR(typed, dt + 2 * c.perChar, 3 * dt) << "three characters";
        EXPECT_NEAR(t - typed, c.endPause, 3 * dt);
    }
    d->SetAuto(kAUTO::None);
}

// The end pause starts when both the typing and the voice are over, so the longer of the two
// decides when the line is done.
TEST_F(TalkBoxTest, LineFinishesAfterItsVoiceAndTheEndPause) {
    // Supplies a silent clip of a known length for any path, so the timing depends on no sound
    // files.
    SoundManager::SetBundleClipLoader([](kBUNDLE, const std::string& path) { return AudioClip::Silent(path, 1.0f); });
    const float dt = 0.01f;
    // Without a voice: two characters (0.25 s apart), then 0.25 s.
    Say("가나");
    // The second character shows at about 0.25 s and the pause ends at about 0.5 s. The line must
    // be open at 0.49 s and done at 0.52 s.
    Run(0.49f, dt);
    EXPECT_EQ(talkDone, 0);
    Run(0.03f, dt);
    EXPECT_EQ(talkDone, 1);
    EXPECT_FALSE(talk->EnableDirection);
    // A one-second voice holds the line until 1 s + 0.25 s.
    Say("가나", 0, 3, 3, "V_001");
    EXPECT_EQ(AudioDevice::PlayLog().back(), "Sound/Voice/V_001.ogg");
    // The two characters are typed long before the voice ends, so the voice counts: 1 + 0.25 =
    // 1.25 s, with the checks at 1.23 s and 1.27 s.
    Run(1.23f, dt);
    EXPECT_EQ(talkDone, 1);
    Run(0.04f, dt);
    EXPECT_EQ(talkDone, 2);
}

TEST_F(TalkBoxTest, FastAutoShowsTheWholeTextAndFinishesAfterAFortiethOfASecond) {
    // Three seconds of voice would hold the line far beyond the checks below if fast auto mode
    // waited for it.
    SoundManager::SetBundleClipLoader([](kBUNDLE, const std::string& path) { return AudioClip::Silent(path, 3.0f); });
    talk->Notify(UIScript::kNOTIFY::FastSpeed);
    size_t played = AudioDevice::PlayLog().size();
    Say("[ff0000]빠르게[-] 지나가는 줄", 0, 3, 3, "V_002");
    EXPECT_EQ(talk->PrintText(), "[ff0000]빠르게[-] 지나가는 줄");
    EXPECT_FALSE(talk->IsTyping());
    EXPECT_EQ(AudioDevice::PlayLog().size(), played) << "no voice in fast auto mode";
    // The fortieth of a second is 0.025 s: two frames of 0.01 s stay below it and the third passes
    // it.
    Frames(2, 0.01f);
    EXPECT_EQ(talkDone, 0);
    Frames(1, 0.01f);
    EXPECT_EQ(talkDone, 1);
    talk->Notify(UIScript::kNOTIFY::NormalSpeed);
    Say("다음");
    EXPECT_TRUE(talk->IsTyping());
}

TEST_F(TalkBoxTest, TouchWhileTypingCompletesTheLineShowsTheMarkAndOpensTheChoice) {
    // The select code sits on the first line itself, so the choice has to wait until that line's
    // text is complete.
    Load(R"([{"INDEX":1,"SELECT_CODE":50,"BG":{"BG_IMG":"ROOF"},"CHARACTER":{"CHAR_CODE":3,"CHAR_STAND":1}},{"INDEX":2}])",
         R"([{"INDEX":1,"SCRIPT":"문이 열려 있었다. 누가 먼저 들어갔을까?"}])");
    d->Play();
    Frames(3);
    EXPECT_TRUE(talk->IsTyping());
    EXPECT_FALSE(Find("Root/LabelEndPoint")->ActiveSelf());
    // A single touch does all of it: it fills in the text, shows the mark and hands code 50 to the
    // choice.
    Tap();
    EXPECT_EQ(talk->PrintText(), "문이 열려 있었다. 누가 먼저 들어갔을까?");
    EXPECT_TRUE(Find("Root/LabelEndPoint")->ActiveSelf());
    EXPECT_EQ(talk->EndPointLabel()->GetText(), "▼");
    EXPECT_EQ(select->code, 50);
    EXPECT_EQ(d->GetState(), StoryTestDirector::kSTATE::Select);
}

TEST_F(TalkBoxTest, EndMarkSitsAfterTheLastCharacter) {
    UILabel* mark = talk->EndPointLabel();
    // Uses the mark's own label as a ruler. The wrap width is put back afterwards but the text is
    // not, so the mark's character has to be set again after measuring.
    auto widthOf = [&](const std::string& s) {  // on one line
        const float wrap = mark->overflowWidth;
        mark->SetOverflowWidth(0);
        mark->SetText(s);
        int w = static_cast<int>(mark->MeasuredWidth());
        mark->SetOverflowWidth(wrap);
        return w;
    };
    // A laid-out line is kept in segments; joined together they give the string to measure.
    auto lastLineOf = [](UILabel* label) {
        std::string text;
        for (const auto& seg : label->Lines().back().segments) text += seg.text;
        return text;
    };
    struct Case {
        std::string text;
        std::string lastLine;  // the text of the line the mark ends on; empty: the label's last line
        int line;
    };
    // Two lines, the last word filling the second: glued to the mark it would not fit, yet the
    // mark follows that word on the second line instead of taking it to a third.
    std::string full = "창밖의 비는 그칠 줄 몰랐다. 붉은 온에어 표시등만이 조용히 깜빡이고 있었다. 가";
    // Lengthens the last word until the mark, added as ordinary text, pushes the layout to a third
    // line. The loop leaves the string as it was without the mark, which still fits on two lines;
    // its row in the table checks this.
    for (int i = 0; i < 40; ++i) {
        Say(full + "▼");
        talk->FinishDirection();
        if (talk->TalkLabel()->Lines().size() > 2) break;
        full += "가";
    }
    ASSERT_EQ(talk->TalkLabel()->Lines().size(), 3u) << "no fitting text found";
    // The last number is the line the mark belongs on, counted from 0, so the label must have one
    // line more than that. The text with a backslash and an n shows that this pair in a script is
    // turned into a line break.
    const Case cases[] = {
        {"가나다", "가나다", 0},
        {"[E9A23B]단서[-]를 찾았다", "단서를 찾았다", 0},
        {"첫 줄\\n둘째 줄", "둘째 줄", 1},
        {"밤이 깊었다. 골목 끝의 가로등이 깜빡이고, 나는 한참 동안 그 빛이 꺼지기를 기다렸다.", "", 1},
        {full, "", 1},
    };
    for (const Case& c : cases) {
        Say(c.text);
        talk->FinishDirection();
        ASSERT_EQ(talk->TalkLabel()->Lines().size(), static_cast<size_t>(c.line) + 1) << c.text;
        std::string last = c.lastLine.empty() ? lastLineOf(talk->TalkLabel()) : c.lastLine;
        // The line is measured together with the mark, and taking off the mark's fixed width
        // leaves the offset at which the mark begins. Colour tags take up no width, which is why
        // the second row names its line without them.
        int expected = widthOf(last + "▼") - UIScript::kEND_POINT_CHAR_WIDTH;
        mark->SetText("▼");
        EXPECT_EQ(talk->EndPointPosX(), expected) << c.text;
        EXPECT_EQ(talk->TextLine(), c.line) << c.text;
        Vector3 base = talk->TalkLabel()->GetNode()->localPosition;
        Vector3 at = mark->GetNode()->localPosition;
        EXPECT_FLOAT_EQ(at.x, base.x + expected);
        EXPECT_FLOAT_EQ(at.y, base.y - talk->TalkLabel()->LineHeight() * c.line) << "on the text's own line pitch";
        EXPECT_EQ(mark->alpha, 0) << "the blink starts from transparent";
    }
}

TEST_F(TalkBoxTest, BoxStyleNameTagAndPortraitFollowTheSpeaker) {
    struct Case {
        int code, box;
        std::string sprite, color;
        float w, h;
        bool tag, portrait;
        std::string name;
    };
    // The box style picks sprite and text colour, and the speaker picks the rest. Codes 1 and 2
    // get a portrait, which narrows the text from 600 to 400, and no name tag. Code 0 gets
    // neither. Other codes get the tag, even 77, for which no name is found.
    const Case cases[] = {
        {3, 1, "talkbox_03", "FFFFFF", 600, 160, true, false, "한 형사"},
        {1, 3, "talkbox_02", "2C2F50", 400, 160, false, true, ""},
        {2, 3, "talkbox_02", "2C2F50", 400, 160, false, true, ""},
        {3, 3, "talkbox_02", "2C2F50", 600, 190, true, false, "한 형사"},
        {0, 3, "talkbox_02", "2C2F50", 600, 190, false, false, ""},
        {77, 3, "talkbox_02", "2C2F50", 600, 190, true, false, ""},  // no text for the code: empty name
    };
    for (const Case& c : cases) {
        Say("말", 0, c.code, c.box);
        EXPECT_EQ(talk->GetNode()->Find("Root/BG")->GetComponent<UISprite>()->spriteName, c.sprite) << c.code;
        EXPECT_EQ(talk->TalkLabel()->width, c.w) << c.code;
        EXPECT_EQ(talk->TalkLabel()->height, c.h) << c.code;
        // One frame is enough, since the first character shows on the first frame and the line has
        // just one.
        Frames(1);
        EXPECT_EQ(talk->TalkLabel()->GetText(), "[" + c.color + "]말[-]") << c.code;
        EXPECT_EQ(Find("Root/NameTag")->ActiveSelf(), c.tag) << c.code;
        if (c.tag) {
            EXPECT_EQ(Find("Root/NameTag/Label")->GetComponent<UILabel>()->GetText(), c.name);
        }
        EXPECT_EQ(Find("Root/Char")->ActiveSelf(), c.portrait) << c.code;
    }
    // The heroine's portrait from her atlas, the face at her face position.
    VN_CHARACTER_DATA heroine{1, 1, 4};
    VN_TALKBOX_DATA t;
    t.SCRIPT = "응.";
    talk->EnableDirection = true;
    // Called directly instead of through Say, because the face number has to be given here: the 4
    // becomes the name of the face sprite.
    talk->UpdateUI(heroine, t, nullptr);
    auto* body = Find("Root/Char/Body")->GetComponent<UISprite>();
    EXPECT_EQ(body->spriteName, "char");
    EXPECT_EQ(body->width, 200);
    EXPECT_EQ(body->height, 290);
    Node* face = Find("Root/Char/Body/Face");
    EXPECT_TRUE(face->ActiveSelf());
    EXPECT_EQ(face->GetComponent<UISprite>()->spriteName, "4");
    EXPECT_EQ(face->localPosition.y, 200);
    // Every line shown goes to the reading log.
    ASSERT_EQ(d->GetLogs().size(), std::size(cases) + 1);
    EXPECT_EQ(d->GetLogs().back().CHAR_CODE, 1);
    EXPECT_EQ(d->GetLogs().back().SCRIPT, "응.");
}

TEST_F(TalkBoxTest, PauseHoldsTypingAndTheEndPauseUntilResume) {
    Say("가나");
    Frames(1, 0.26f);
    talk->Notify(UIScript::kNOTIFY::Pause);
    // These 2.6 s would be enough to type the second character and end the line, so an unchanged
    // text proves that the pause holds.
    Frames(10, 0.26f);
    EXPECT_EQ(talk->PrintText(), "가");
    talk->Notify(UIScript::kNOTIFY::Resume);
    Frames(1, 0.26f);
    EXPECT_EQ(talk->PrintText(), "가나");
    talk->Notify(UIScript::kNOTIFY::Pause);
    Frames(5, 0.26f);
    EXPECT_EQ(talkDone, 0) << "the end pause waits too";
    talk->Notify(UIScript::kNOTIFY::Resume);
    Frames(1, 0.26f);
    EXPECT_EQ(talkDone, 1);
}

// Off remembers whether it was the one that hid the box. On must not bring up a box that was
// hidden for another reason, as here before the first line.
TEST_F(TalkBoxTest, OffHidesTheBoxAndOnBringsBackOnlyWhatOffHid) {
    talk->Notify(UIScript::kNOTIFY::On);
    EXPECT_FALSE(talk->GetNode()->ActiveSelf());  // hidden, but not by Off
    Say("보이는 줄");
    talk->Notify(UIScript::kNOTIFY::Off);
    EXPECT_FALSE(talk->GetNode()->ActiveSelf());
    talk->Notify(UIScript::kNOTIFY::On);
    EXPECT_TRUE(talk->GetNode()->ActiveSelf());
}

TEST_F(TalkBoxTest, NicknameLineWaitsForANickname) {
    DataManager::Instance()->MutableUserData().NICK = "";
    Say("{0}씨, 여기야.");
    EXPECT_TRUE(talk->IsWaitNickName());
    EXPECT_FALSE(talk->GetNode()->ActiveSelf());
    // Two seconds are far more than this short line would need, so it is the missing name that
    // holds it. The log stays empty for as long as the line is held.
    Run(2);
    EXPECT_EQ(talkDone, 0);
    EXPECT_TRUE(d->GetLogs().empty());
    talk->OnCloseNickName();  // closed without a nickname: still waiting
    EXPECT_TRUE(talk->IsWaitNickName());
    DataManager::Instance()->MutableUserData().NICK = "지우";
    talk->OnCloseNickName();
    EXPECT_TRUE(talk->GetNode()->ActiveSelf());
    // Fills in the text and ends the line in one go: talkDone rises without another frame.
    talk->FinishDirection();
    EXPECT_EQ(talk->PrintText(), "지우씨, 여기야.");
    EXPECT_EQ(talkDone, 1);
    // With a nickname every placeholder is replaced at once.
    Say("{0}, {0}!");
    talk->FinishDirection();
    EXPECT_EQ(talk->PrintText(), "지우, 지우!");
}

// The line is done without the test running a frame, so whoever shows an empty text must be ready
// for its callback that early.
TEST_F(TalkBoxTest, EmptyTextFinishesAtOnce) {
    Say("");
    EXPECT_EQ(talkDone, 1);
    EXPECT_FALSE(talk->EnableDirection);
}

namespace {
class ScriptOptionTest : public StoryScreenFixture {
protected:
    // The button has one child node for each mode, named like the mode. The first active one is
    // the answer, and an empty string, which matches no mode, means that none is active.
    std::string Look() const {
        for (const char* name : {"None", "Auto", "FastAuto"})
            if (option->GetNode()->Find(std::string("Root/BtnAuto/") + name)->ActiveSelf()) return name;
        return "";
    }
};
}  // namespace

// Fast auto joins the cycle only once a round has been completed. With none, the button goes from
// Auto straight back to None; with one, FastAuto comes in between.
TEST_F(ScriptOptionTest, AutoButtonCyclesByCompletedRounds) {
    struct Case {
        int rounds;
        std::vector<std::string> cycle;
    };
    const Case cases[] = {{0, {"Auto", "None", "Auto"}}, {1, {"Auto", "FastAuto", "None", "Auto"}}};
    for (const Case& c : cases) {
        // Going back to None before each row gives both cycles the same start and shows that the
        // button follows a mode set on the director too.
        d->SetAuto(kAUTO::None);
        DataManager::Instance()->MutableUserData().SYNTHESIS.COMPLETE_COUNT = c.rounds;
        EXPECT_EQ(Look(), "None");
        for (const std::string& step : c.cycle) {
            option->OnBtnAuto();
            EXPECT_EQ(EnumName(d->GetAuto()), step) << c.rounds;
            EXPECT_EQ(Look(), step) << c.rounds;
        }
    }
    // Fast auto reaches the talk box through the director.
    d->SetAuto(kAUTO::FastAuto);
    EXPECT_TRUE(talk->IsFastAuto());
}

// The popup answers decide what follows the pause: No must send the matching Resume, while Yes
// ends the story and leaves it paused.
TEST_F(ScriptOptionTest, BackKeyOffersToGiveUpAndNoResumes) {
    UIBasePopup* popup = GameManager::Instance()->GetObject<UIBasePopup>();
    Say("천천히 타이핑되는 줄");
    Frames(1);
    input.Back();
    Frames(1);
    EXPECT_EQ(d->notes, std::vector<std::string>{"Pause"});
    EXPECT_TRUE(talk->IsPause());
    EXPECT_TRUE(popup->GetNode()->ActiveSelf());
    EXPECT_EQ(popup->MessageLabel()->GetText(), "이야기를 포기하고 로비로 돌아갈까요?");
    std::string typed = talk->PrintText();
    // A second would reveal several more characters, so an unchanged text shows that the typing is
    // really held while the question is open.
    Run(1);
    EXPECT_EQ(talk->PrintText(), typed);
    popup->OnBtnNo();
    EXPECT_EQ(d->notes, (std::vector<std::string>{"Pause", "Resume"}));
    EXPECT_FALSE(talk->IsPause());
    EXPECT_EQ(d->finished, 0);
    Run(1);
    EXPECT_NE(talk->PrintText(), typed);

    // Emptied so that the last check sees only the notes of the second round.
    d->notes.clear();
    input.Back();
    Frames(1);
    popup->OnBtnYes();
    EXPECT_EQ(d->finished, 1);
    EXPECT_TRUE(d->gaveUp);
    EXPECT_EQ(d->notes, std::vector<std::string>{"Pause"}) << "giving up does not resume";
}

namespace {
class ScriptLogTest : public StoryScreenFixture {};
}  // namespace

// Follows the log screen from opening to reopening: slots are filled at once, placed on the next
// frame, given back to the pool on closing and taken from it again.
TEST_F(ScriptLogTest, SlotsArePooledAndLaidOutOneFrameLater) {
    d->AddLog(3, "여기서 뭘 하고 있었지?");
    d->AddLog(1, "그냥… 바람 쐬러 나왔어요. 오늘따라 잠이 오지 않아서 옥상까지 올라와 봤는데, 생각보다 춥네요.");
    d->AddLog(0, "멀리서 사이렌 소리가 들려왔다.");
    option->OnBtnLog();
    auto* log = GameManager::Instance()->GetObject<UIScriptLog>();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(d->notes, std::vector<std::string>{"Pause"});
    const auto& slots = log->Slots();
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots[0]->NameLabel()->GetText(), "한 형사");
    EXPECT_EQ(slots[0]->NameLabel()->color, UIScriptLogSlot::kCOLOR_OF_OTHER);
    EXPECT_EQ(slots[1]->NameLabel()->GetText(), "서윤");
    EXPECT_EQ(slots[1]->NameLabel()->color, UIScriptLogSlot::kCOLOR_OF_HEROINE);
    EXPECT_EQ(slots[2]->TalkLabel()->GetText(), "멀리서 사이렌 소리가 들려왔다.");
    for (auto* s : slots) EXPECT_EQ(s->GetNode()->localPosition.y, 0) << "not laid out before the next frame";

    Frames(1);
    // The first slot sits at -400 and each later one is lower by the height of the slot before it,
    // so a first slot 120 high would put the second at -520.
    float y = -400;
    for (auto* s : slots) {
        EXPECT_FLOAT_EQ(s->GetNode()->localPosition.y, y);
        EXPECT_EQ(s->Collider()->size.x, 720);
        EXPECT_EQ(s->Collider()->center.x, 0);
        EXPECT_GT(s->Height(), UIScriptLog::kINTERVAL_HEIGHT + 40);
        y -= s->Height();
    }
    EXPECT_GT(slots[1]->Height(), slots[0]->Height()) << "a longer text makes a taller slot";
    // The list starts at its top: the first slot's top edge at the top of the window.
    auto* scroll = log->GetNode()->Find("Root/ScrollView")->GetComponent<UIScrollView>();
    Rect content = scroll->ContentBounds(), window = scroll->ClipRect();
    // With y pointing up, the top edge of a rectangle is y + h. Equal top edges mean that the list
    // is scrolled to its beginning.
    EXPECT_NEAR(content.y + content.h, window.y + window.h, 0.5f);

    input.Back();  // the back key closes the log, not the story
    Frames(1);
    EXPECT_FALSE(GameManager::Instance()->HasKey<UIScriptLog>());
    EXPECT_EQ(d->notes, (std::vector<std::string>{"Pause", "Resume"}));
    // All three slots must be idle again, or the next opening could not take its slots from the
    // pool and leave none behind.
    EXPECT_EQ(PoolManager::Instance()->IdleCount("UIScriptLogSlot"), 3);
    option->OnBtnLog();
    EXPECT_EQ(PoolManager::Instance()->IdleCount("UIScriptLogSlot"), 0) << "the slots come from the pool again";
    EXPECT_EQ(GameManager::Instance()->GetObject<UIScriptLog>()->Slots().size(), 3u);
}
