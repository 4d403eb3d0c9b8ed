/*
 * Drives the generic story player with fake stage layers that write what they receive into one
 * shared log, so the tests can check which lines play and in what order their parts arrive. The
 * fixture registers the fakes with a small director, loads episode, text and choice rows from
 * inline JSON, and advances by scripted taps or auto mode. A line passes from the director's own
 * log entry through music, background, character and cut scene to the talk box, which stays busy
 * until it is told to finish. The log and the hold switch are globals, so SetUp must reset them.
 */
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/meta/RecordText.h"
#include "story/VNScriptManager.h"
#include "story/records/EPISODE_DATA.h"
#include "story/records/SELECT_DATA.h"
#include "support/GameFixture.h"

namespace {
std::vector<std::string> g_Log;

// Fake stage layers: each logs what it is handed. The background holds its continuation
// until finished when `holdBackground` is set; the talk box "types" until finished.
bool g_HoldBackground = false;

class FakeBackground : public UIBaseBackground {
    NM_TYPE(FakeBackground)
public:
    // Set only while a transition is held. Until it is called, the character, cut scene and text
    // of the line do not arrive.
    std::function<void()> pending;
    void UpdateUI(const VN_BG_DATA& d, std::function<void()> end) override {
        g_Log.push_back("bg:" + d.BG_IMG);
        if (g_HoldBackground) {
            pending = std::move(end);
            return;
        }
        // The flag is cleared before end() because end() runs the rest of the line within this
        // same call.
        EnableDirection = false;
        end();
    }
    void FinishDirection() override {
        EnableDirection = false;
        // The continuation is moved out before it runs, so one stored during the call is not lost.
        // With nothing held the call is skipped.
        if (auto p = std::move(pending)) p();
    }
};
NM_REGISTER_COMPONENT(FakeBackground);

class FakeCharacter : public UIBaseCharacter {
    NM_TYPE(FakeCharacter)
public:
    void UpdateUI(const VN_CHARACTER_DATA& d) override {
        g_Log.push_back("char:" + std::to_string(d.CHAR_CODE));
        // Characters and cut scenes have no continuation; clearing the flag at once keeps them
        // from holding up the line.
        EnableDirection = false;
    }
    void FinishDirection() override { EnableDirection = false; }
};
NM_REGISTER_COMPONENT(FakeCharacter);

class FakeCutScene : public UIBaseCutScene {
    NM_TYPE(FakeCutScene)
public:
    void UpdateUI(const VN_CUTSCENE_DATA& d) override {
        g_Log.push_back("cut:" + std::to_string(d.CUT_NAME));
        EnableDirection = false;
    }
    void FinishDirection() override { EnableDirection = false; }
};
NM_REGISTER_COMPONENT(FakeCutScene);

// UpdateUI leaves EnableDirection alone, so the line counts as still typing until FinishDirection
// clears the flag and calls the stored callback.
class FakeTalkBox : public UIBaseTalkBox {
    NM_TYPE(FakeTalkBox)
public:
    std::function<void()> done;
    void UpdateUI(const VN_CHARACTER_DATA&, const VN_TALKBOX_DATA& t, std::function<void()> cb) override {
        g_Log.push_back("talk:" + t.SCRIPT);
        done = std::move(cb);
    }
    void FinishDirection() override {
        EnableDirection = false;
        if (auto d = std::move(done)) d();
    }
};
NM_REGISTER_COMPONENT(FakeTalkBox);

class FakeSelect : public UIBaseSelect<SELECT_DATA> {
    NM_TYPE(FakeSelect)
public:
    std::vector<SELECT_DATA> rows;
    void UpdateUI(int code, const std::vector<SELECT_DATA>& r) override {
        g_Log.push_back("select:" + std::to_string(code) + "x" + std::to_string(r.size()));
        // A copy is kept so that a test can hand one of the rows to Choose.
        rows = r;
    }
    void FinishDirection() override { EnableDirection = false; }
};
NM_REGISTER_COMPONENT(FakeSelect);

class TestDirector : public VNScriptManager<TestDirector, EPISODE_DATA, SELECT_DATA> {
    NM_TYPE(TestDirector)
public:
    int finished = 0;
    bool ignoreTouch = false;
    void UpdateApplicationFocus(bool) override {}
    // Folds one earlier line into the resume line. Only filled fields overwrite, so the latest
    // music and background win, and hasBG stays false when no line had a picture.
    void CheckFollowingData(const EPISODE_DATA& src, FollowingLine<EPISODE_DATA>& dst) override {
        if (!src.BGM.empty()) dst.line.BGM = src.BGM;
        if (!src.BG.BG_IMG.empty()) {
            dst.line.BG = src.BG;
            dst.hasBG = true;
        }
    }
    void FinishEpisode(bool giveUp) override { ++finished; }
    void PlayBGM(const std::string& f) override {
        if (!f.empty()) g_Log.push_back("bgm:" + f);
    }
    void PlayEffect(const std::string&) override {}
    // Runs before the layers get their data, so "line:N" heads the entries of each line in the
    // log.
    void UpdateToNext() override { g_Log.push_back("line:" + std::to_string(m_nIndex)); }
    bool OnTouchIgnore() override { return ignoreTouch; }
    void Choose(const SELECT_DATA& row) {
        // As the choice screen and the director do: close the choice, continue after the
        // label line in its branch.
        m_Select->EnableDirection = false;
        const EPISODE_DATA* label = GetEpisodeData(row.INDEX_BUTTON);
        MoveToSelect(row.INDEX_BUTTON + 1, label ? label->SCRIPT_TYPE : 0);
    }
};

class ScriptPlayerTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        g_Log.clear();
        g_HoldBackground = false;
        // The tagged root has to exist before SetUIRootTag names it and before the layers are
        // registered.
        Node::Create("UI Root")->SetTag("UIRoot");
        GameManager::Instance()->SetUIRootTag(kTAG::UIRoot);
        Engine::Get().SetInputSource(&input);
        d = TestDirector::Instance();
        d->OnBackgroundEvent<FakeBackground>("Prefabs/UI/Test/UIFakeBackground", false);
        d->OnCharacterEvent<FakeCharacter>("Prefabs/UI/Test/UIFakeCharacter", true);
        d->OnCutScene<FakeCutScene>("Prefabs/UI/Test/UIFakeCutScene", true);
        d->OnTalkEvent<FakeTalkBox>("Prefabs/UI/Test/UIFakeTalkBox", false);
        d->OnSelectEvent<FakeSelect>("Prefabs/UI/Test/UIFakeSelect", false);
    }
    void TearDown() override {
        // The engine would otherwise keep a pointer to the input member beyond the life of the
        // fixture.
        Engine::Get().SetInputSource(nullptr);
        GameFixture::TearDown();
    }
    void Load(const char* episode, const char* texts, const char* selects = "[]") {
        d->SetEpisodeData(RecordListFromText<EPISODE_DATA>(episode), RecordListFromText<VN_SCRIPT_DATA>(texts));
        d->SetSelectData(RecordListFromText<SELECT_DATA>(selects));
    }
    // A tap completes typing if any, else advances.
    void Tap() {
        // A line with text takes two taps, one to finish typing and one to move on. The tests
        // count their taps by this.
        input.Tap({360, 640});
        Frames(2);
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const auto& l : g_Log)
            if (l.rfind("line:", 0) == 0) out.push_back(l);
        return out;
    }
    ScriptedInput input;
    TestDirector* d = nullptr;
};

// Lines from 4 upwards have no text here, and the tests still expect them to play.
const char* kTexts = R"([{"INDEX":1,"SCRIPT":"하나"},{"INDEX":2,"SCRIPT":"둘"},{"INDEX":3,"SCRIPT":"셋"}])";
}  // namespace

TEST_F(ScriptPlayerTest, LineEventOrderAndTouchCompletesTypingBeforeAdvancing) {
    Load(R"([{"INDEX":1,"BGM":"NIGHT","BG":{"BG_IMG":"ROOF"},"CHARACTER":{"CHAR_CODE":3,"CHAR_STAND":1},"CUT_SCENE":{"CUT_NAME":12}},
             {"INDEX":2},{"INDEX":3}])", kTexts);
    d->Play();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"line:1", "bgm:NIGHT", "bg:ROOF", "char:3", "cut:12", "talk:하나"}));
    EXPECT_EQ(d->GetState(), TestDirector::kSTATE::Talk);
    EXPECT_TRUE(d->IsEnableDirection());  // still typing
    Tap();
    EXPECT_EQ(Lines().size(), 1u);  // the tap only finished the text
    EXPECT_FALSE(d->IsEnableDirection());
    Tap();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"line:1", "line:2"}));
    EXPECT_EQ(g_Log.back(), "talk:둘");
    // Line 2 has empty character and cut scene: those layers ignore empty data and hide.
    EXPECT_FALSE(GameManager::Instance()->IsActive<FakeCharacter>());
}

TEST_F(ScriptPlayerTest, MissingLineEndsEpisodeAndLeavesIndexOnLastLine) {
    Load(R"([{"INDEX":1},{"INDEX":2},{"INDEX":4}])", kTexts);
    d->Play();
    Tap();  // finish the text of line 1
    Tap();  // advance: line 2
    Tap();
    EXPECT_EQ(d->finished, 0);
    Tap();  // no line 3
    EXPECT_EQ(d->finished, 1);
    EXPECT_EQ(d->GetCurrentIndex(), 2);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"line:1", "line:2"}));
}

TEST_F(ScriptPlayerTest, EpisodeWithoutFirstLineEndsOnTheFirstActingFrame) {
    Load(R"([{"INDEX":2}])", kTexts);
    d->Play();
    EXPECT_TRUE(g_Log.empty());
    Frames(3);
    EXPECT_EQ(d->finished, 0);  // touch mode waits for a touch
    Tap();
    EXPECT_EQ(d->finished, 1);
}

TEST_F(ScriptPlayerTest, EscapeLineEndsEpisodeAtNextAdvance) {
    Load(R"([{"INDEX":1,"ESCAPE":1},{"INDEX":2}])", kTexts);
    d->Play();
    Tap();
    Tap();
    EXPECT_EQ(d->finished, 1);
    EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(ScriptPlayerTest, ChosenBranchPlaysThenJoinsTheCommonLine) {
    // 1 common with choice 50; 2 label b1; 3 b1; 4 label b2; 5 b2; 6 b2; 7 common.
    Load(R"([{"INDEX":1,"SELECT_CODE":50},{"INDEX":2,"SCRIPT_TYPE":1},{"INDEX":3,"SCRIPT_TYPE":1},
             {"INDEX":4,"SCRIPT_TYPE":2},{"INDEX":5,"SCRIPT_TYPE":2},{"INDEX":6,"SCRIPT_TYPE":2},{"INDEX":7}])",
         kTexts, R"([{"SELECT_CODE":50,"SELECT_INDEX":501,"INDEX_BUTTON":2},{"SELECT_CODE":50,"SELECT_INDEX":502,"INDEX_BUTTON":4}])");
    d->Play();
    Tap();  // text done: the choice opens
    EXPECT_EQ(g_Log.back(), "select:50x2");
    EXPECT_EQ(d->GetState(), TestDirector::kSTATE::Select);
    Tap();
    EXPECT_EQ(Lines().size(), 1u);  // touches do not advance a choice
    d->Choose(GameManager::Instance()->GetObject<FakeSelect>()->rows[1]);
    EXPECT_EQ(d->GetState(), TestDirector::kSTATE::SelectTalk);
    for (int i = 0; i < 6; ++i) Tap();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"line:1", "line:5", "line:6", "line:7"}));
    EXPECT_EQ(d->GetState(), TestDirector::kSTATE::Talk);
}

TEST_F(ScriptPlayerTest, LabelOnCommonLineContinuesWithTheNextLine) {
    Load(R"([{"INDEX":1,"SELECT_CODE":50},{"INDEX":2},{"INDEX":3,"SCRIPT_TYPE":4},{"INDEX":4,"SCRIPT_TYPE":4},{"INDEX":5}])", kTexts,
         R"([{"SELECT_CODE":50,"SELECT_INDEX":501,"INDEX_BUTTON":2}])");
    d->Play();
    Tap();
    d->Choose(GameManager::Instance()->GetObject<FakeSelect>()->rows[0]);
    for (int i = 0; i < 6; ++i) Tap();
    // From line 3 on each line is compared with the line before it.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"line:1", "line:3", "line:4", "line:5"}));
}

TEST_F(ScriptPlayerTest, AutoModeAdvancesOnFirstIdleFrame) {
    g_HoldBackground = true;
    Load(R"([{"INDEX":1,"BG":{"BG_IMG":"A"}},{"INDEX":2,"BG":{"BG_IMG":"B"}}])", kTexts);
    d->SetAuto(kAUTO::Auto);
    d->Play();
    Frames(3);
    EXPECT_EQ(Lines().size(), 1u);  // the background transition is running
    GameManager::Instance()->GetObject<FakeBackground>()->FinishDirection();
    Frames(1);
    EXPECT_EQ(Lines().size(), 1u);  // now the text types
    GameManager::Instance()->GetObject<FakeTalkBox>()->FinishDirection();
    // The next line is now held back only by OnTouchIgnore, which shows that auto mode respects it
    // as well as taps do.
    d->ignoreTouch = true;
    Frames(2);
    EXPECT_EQ(Lines().size(), 1u);
    d->ignoreTouch = false;
    Frames(1);
    EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(ScriptPlayerTest, ResumeFoldsEarlierLinesAndStartsInsideTheBranch) {
    Load(R"([{"INDEX":1,"BGM":"A","BG":{"BG_IMG":"ROOF"}},{"INDEX":2,"SELECT_CODE":9},{"INDEX":3,"SCRIPT_TYPE":1},
             {"INDEX":4,"SCRIPT_TYPE":1},{"INDEX":5}])", kTexts);
    d->PlayFollowing(3);
    EXPECT_EQ(d->GetState(), TestDirector::kSTATE::SelectTalk);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"line:3", "bgm:A", "bg:ROOF", "talk:셋"}));
    for (int i = 0; i < 4; ++i) Tap();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"line:3", "line:4", "line:5"}));
}

TEST_F(ScriptPlayerTest, ResumeWithoutAnyPictureStopsAtTheBackground) {
    Load(R"([{"INDEX":1},{"INDEX":2}])", kTexts);
    d->PlayFollowing(1);
    EXPECT_EQ(g_Log, std::vector<std::string>{"line:1"});  // nothing handed to the background
    // No text was started, so a single tap is enough to move on.
    Tap();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"line:1", "line:2"}));
}

TEST_F(ScriptPlayerTest, DisposeForgetsEverything) {
    Load(R"([{"INDEX":1}])", kTexts);
    d->SetAuto(kAUTO::FastAuto);
    d->Play();
    // Called in the middle of a line with auto mode on, so each value checked below has something
    // to clear.
    d->DisposeObject();
    EXPECT_EQ(d->GetAuto(), kAUTO::None);
    EXPECT_EQ(d->GetState(), TestDirector::kSTATE::None);
    EXPECT_EQ(d->GetEpisodeData(1), nullptr);
    EXPECT_FALSE(d->IsEnableDirection());
}
