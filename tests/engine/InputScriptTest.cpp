/*
 * Runs small input scripts against a demo screen and checks the status they end with, the clicks
 * they cause and the error text they leave. The fixture's Run loads a script, then alternates one
 * script step with one engine frame until the script ends or the frames run out. The script acts
 * through the scripted input that the engine reads, and learns about the top layer, screenshots
 * and the story through hooks that return the fixture's members. Tests therefore steer it by
 * changing those members before or between runs. The last test steps scripts without engine frames
 * to check timeouts against a real clock.
 */
#include "engine/Engine.h"
#include "engine/InputScript.h"
#include "engine/Node.h"
#include "engine/ui/BoxCollider.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"

#include <gtest/gtest.h>

namespace {
class InputScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        Engine::Get().SetScreenSize({360, 640});  // a half-size window: taps still land
        Engine::Get().SetViewSize({720, 1280});
        Engine::Get().SetInputSource(&m_Input);
        Node* screen = Node::Create("UIDemo");
        screen->AddComponent<UIPanel>()->depth = 5;
        Node* btn = Node::Create("BtnOk", Node::Create("Root", screen));
        // The same numbers as in the tap-at line of the first test, which must hit this button by
        // position alone.
        btn->localPosition = {200, -300, 0};
        btn->AddComponent<BoxCollider>()->size = {100, 80, 0};
        btn->AddComponent<UIButton>()->onClick = "OnBtnOk";
        // The handler sits on the screen node, above the button that names it. The counter is set
        // after OnCreate, which does no harm because the handler reads it only on a click.
        screen->AddComponent<Marker>()->clicks = &m_nClicks;
        Node* field = Node::Create("Name", screen->Find("Root"));
        field->AddComponent<UILabel>();
        field->AddComponent<UIInput>();
    }
    void TearDown() override {
        // The engine holds a pointer to m_Input, a member of this fixture, so it is detached
        // before the fixture goes away.
        Engine::Get().SetInputSource(nullptr);
        Engine::Get().Reset();
    }
    struct Marker : Component {
        NM_TYPE(Marker)
    public:
        int* clicks = nullptr;
        void OnCreate() override {
            AddHandler("OnBtnOk", [this] { ++*clicks; });
        }
    };
    // Runs the script like the client does: a step before each frame.
    InputScript::Status Run(const std::string& text, int maxFrames = 1000) {
        // The empty third hook means there is no real clock, so timeouts in Run count game time
        // only.
        InputScript s(m_Input, {[this] { return m_sTop; }, [this](const std::string& n) {
                                    m_Shots.push_back(n);
                                    return true;
                                }, {}});
        // The hooks are handed over anew on each run, so a test must set them before it calls Run.
        s.SetStoryHooks({m_StoryPlace, m_Options});
        // A script that cannot be read fails here before any frame; it gives the same status as a
        // failure while running, and m_sError holds the text in both cases.
        if (!s.LoadText(text)) {
            m_sError = s.Error();
            return InputScript::Status::Failed;
        }
        for (int i = 0; i < maxFrames; ++i) {
            // The script steps before the frame, so its input is in place when the engine ticks.
            // The step that ends the script gets no frame after it.
            auto st = s.Step(1 / 60.f);
            if (st != InputScript::Status::Running) {
                m_sError = s.Error();
                return st;
            }
            Engine::Get().Tick(1 / 60.f);
            ++m_nFrames;
            // The frame count runs on over several runs in one test, so the title comes up once,
            // at the 30th frame overall.
            if (m_nFrames == 30) m_sTop = "UITitle";
        }
        // The frames ran out first; a test that expects Done fails on this instead of hanging.
        return InputScript::Status::Running;
    }
    ScriptedInput m_Input;
    std::function<std::optional<InputScript::StoryPlace>()> m_StoryPlace;
    std::function<std::vector<Node*>()> m_Options;
    int m_nClicks = 0;
    int m_nFrames = 0;
    // Empty means that no layer is up, which scripts and error texts call none.
    std::string m_sTop;
    std::string m_sError;
    std::vector<std::string> m_Shots;
};
}  // namespace

TEST_F(InputScriptTest, RunsCommandsBetweenFrames) {
    auto st = Run(R"(# a comment
expect-top none
frames 5
tap UIDemo/Root/BtnOk
tap-at 200 -300
until-top UITitle 2
expect-top UITitle
type 한밤
until-text UIDemo/Root/Name 한밤
expect-text UIDemo/Root/Name 한밤
wait 0.5
screenshot done
)");
    ASSERT_EQ(st, InputScript::Status::Done) << m_sError;
    // One click comes from the tap by path and one from the tap by position.
    EXPECT_EQ(m_nClicks, 2);
    // The title comes up after 30 frames and the half-second wait takes about 30 more.
    EXPECT_GE(m_nFrames, 60);
    EXPECT_EQ(m_Shots, (std::vector<std::string>{"done"}));
    // Quit ends the script with a status of its own, and the line after it is not run.
    EXPECT_EQ(Run("quit\nframes 100"), InputScript::Status::Quit);
}

TEST_F(InputScriptTest, FailuresNameTheLine) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"frames 1\nexpect-top UILobby", "line 2 (expect-top UILobby): the top layer is none"},
        {"until-top UILobby 0.2", "line 1 (until-top UILobby 0.2): timed out"},
        {"\n\ntap UIDemo/Root/Missing", "line 3 (tap UIDemo/Root/Missing): no active node"},
        {"expect-text UIDemo/Root/Name 다른 이름", "line 1 (expect-text UIDemo/Root/Name 다른 이름): the text is"},
        {"jump 3", "line 1: unknown command 'jump'"},
        {"wait soon", "line 1: wait takes a number"},
        {"key home", "line 1: key takes back or left"},
        {"screenshot ../escape", "line 1: screenshot takes a plain file name"},
        {"tap-at 1", "line 1: tap-at takes X Y"},
        {"until-text UIDemo/Root/Name", "line 1: until-text takes PATH TEXT"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.script), InputScript::Status::Failed) << c.script;
        // Only part of the message is compared, as some go on with details after the text given
        // here.
        EXPECT_NE(m_sError.find(c.error), std::string::npos) << m_sError;
    }
}

namespace {
// A story of one direction: each advance key shows the next line; line 3 opens a choice of two
// buttons whose touch jumps to its branch (10 or 20); line 25 ends the story.
struct FakeStory : Component {
    NM_TYPE(FakeStory)
public:
    int line = 1;
    int presses = 0;
    bool choosing = false;
    std::vector<Node*> options;
    void OnCreate() override {
        AddHandler("OnBtnA", [this] { Take(10); });
        AddHandler("OnBtnB", [this] { Take(20); });
    }
    void Take(int to) {
        // Touches count only while the choice is open, so a stray tap cannot move the story.
        if (!choosing) return;
        choosing = false;
        line = to;
    }
    void Update(float) override {
        if (!Engine::Get().Input().leftArrowDown || choosing || line == 0) return;
        // Two presses a line, as a reader finishes the typing first.
        if (++presses % 2) return;
        line = line == 25 ? 0 : line + 1;
        choosing = line == 3;
    }
};
}  // namespace

TEST_F(InputScriptTest, StoryCommandsReadChooseAndStopAtLines) {
    Node* screen = Node::Create("UISelect");
    FakeStory* story = screen->AddComponent<FakeStory>();
    for (const char* name : {"Option1", "Option2"}) {
        Node* btn = Node::Create(name, Node::Create("Root", screen));
        // The seventh character is the option's digit. The buttons are 88 high and centred at 100
        // and -100, so they cover 56 to 144 and -144 to -56, and a tap on one cannot hit the
        // other.
        btn->localPosition = {0, name[6] == '1' ? 100.f : -100.f, 0};
        btn->AddComponent<BoxCollider>()->size = {400, 88, 0};
        btn->AddComponent<UIButton>()->onClick = name[6] == '1' ? "OnBtnA" : "OnBtnB";
        story->options.push_back(btn);
    }
    // An empty place tells the script that no story is playing; otherwise the direction is fixed
    // at 100 and the line is read live from the story.
    m_StoryPlace = [story]() -> std::optional<InputScript::StoryPlace> {
        if (story->line == 0) return std::nullopt;
        return InputScript::StoryPlace{100, story->line};
    };
    m_Options = [story] { return story->choosing ? story->options : std::vector<Node*>{}; };

    ASSERT_EQ(Run("read-to-choice\nchoose 2\nframes 2\n"), InputScript::Status::Done) << m_sError;
    EXPECT_EQ(story->line, 20) << "the second option's branch";
    story->line = 1;
    // From 1, skip-line goes to 2, the reading stops at 3, the first option jumps to 10,
    // until-line stops at 14 and the last skip ends on 15.
    ASSERT_EQ(Run("skip-line\nread-to-choice\nchoose 1\nuntil-line 100 14\nskip-line\n"), InputScript::Status::Done) << m_sError;
    EXPECT_EQ(story->line, 15);

    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"read-to-choice\nchoose 3", "line 2 (choose 3): the choice at line 3 of direction 100 has 2 options"},
        {"until-line 100 12", "line 1 (until-line 100 12): a choice opened at line 3 of direction 100 first"},
        {"choose 0", "line 1: choose takes N [TIMEOUT]"},
        {"until-line 100", "line 1: until-line takes DIRECTION LINE"},
        {"skip-line soon", "line 1: skip-line takes [TIMEOUT]"},
    };
    for (const auto& c : cases) {
        story->line = 1;
        story->choosing = false;
        EXPECT_EQ(Run(c.script), InputScript::Status::Failed) << c.script;
        EXPECT_NE(m_sError.find(c.error), std::string::npos) << m_sError;
    }
    // There is no further choice from here: the story passes 25 and ends, so the command runs into
    // its 3 s limit and reports the place as no story playing.
    story->line = 20;
    story->choosing = false;
    ASSERT_EQ(Run("read-to-choice 3"), InputScript::Status::Failed);
    EXPECT_NE(m_sError.find("timed out at no story playing"), std::string::npos) << m_sError;
    // Without the place hook, story commands fail with a message instead of waiting.
    m_StoryPlace = nullptr;
    EXPECT_EQ(Run("skip-line"), InputScript::Status::Failed);
    EXPECT_NE(m_sError.find("this client has no story to read"), std::string::npos) << m_sError;
}

TEST_F(InputScriptTest, OnTopTapsAScreenThatComesUpOnlySometimes) {
    // The title comes up at frame 30 and is answered by the standing rule; the rule stays
    // quiet while another layer is on top.
    auto st = Run("on-top UITitle UIDemo/Root/BtnOk\nframes 40\n");
    ASSERT_EQ(st, InputScript::Status::Done) << m_sError;
    EXPECT_EQ(m_nClicks, 1) << "once while it stays up";
    // The frame count is already past 30, so Run does not put the title back on top during this
    // second script.
    m_sTop = "UILobby";
    m_nClicks = 0;
    EXPECT_EQ(Run("on-top UITitle UIDemo/Root/BtnOk\nframes 5\n"), InputScript::Status::Done);
    EXPECT_EQ(m_nClicks, 0);
    EXPECT_EQ(Run("on-top UITitle"), InputScript::Status::Failed);
    EXPECT_NE(m_sError.find("on-top takes CLASS PATH"), std::string::npos) << m_sError;
}

// Headless frames can run far ahead of the real clock while a server answers in real time:
// with a real clock given, a timeout needs both its game time and its real time.
TEST_F(InputScriptTest, UntilTopTimeoutAlsoWaitsRealTime) {
    double now = 100;
    InputScript s(m_Input, {[this] { return m_sTop; }, nullptr, [&now] { return now; }});
    ASSERT_TRUE(s.LoadText("until-top UILobby 1"));
    // 600 steps of 1/60 s make 10 s of game time, far over the limit of 1 s, but the real clock
    // has not moved.
    for (int i = 0; i < 600; ++i) ASSERT_EQ(s.Step(1 / 60.f), InputScript::Status::Running) << "frame " << i;
    now += 0.5;
    EXPECT_EQ(s.Step(1 / 60.f), InputScript::Status::Running);
    // The real clock has now moved 0.5 + 0.6 = 1.1 s, so both limits are passed and the command
    // fails.
    now += 0.6;
    EXPECT_EQ(s.Step(1 / 60.f), InputScript::Status::Failed);
    EXPECT_NE(s.Error().find("timed out"), std::string::npos);

    InputScript found(m_Input, {[this] { return m_sTop; }, nullptr, [&now] { return now; }});
    ASSERT_TRUE(found.LoadText("until-top UILobby 1"));
    EXPECT_EQ(found.Step(1 / 60.f), InputScript::Status::Running);
    // Once the layer is there, the next step ends the script, with no need for either clock to
    // move on.
    m_sTop = "UILobby";
    EXPECT_EQ(found.Step(1 / 60.f), InputScript::Status::Done);
}
