// The story director on a scene like the game's: real stage layers, tables and episodes held
// as an in-memory Scripts package, no game server (requests stay queued; their answers are
// covered by the protocol tests).
#include "app/CompositionRoot.h"
#include "support/SampleScripts.h"
#include "support/ScreenScene.h"
#include "content/BundleManager.h"
#include "content/ResourceManager.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/SoundManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "core/UIEntryPopup.h"
#include "core/UIFade.h"
#include "data/DataManager.h"
#include "engine/AssetBundle.h"
#include "engine/FileUtil.h"
#include "engine/Node.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/meta/RecordJson.h"
#include "engine/ui/Camera.h"
#include "engine/ui/UILabel.h"
#include "net/DownloadManager.h"
#include "net/NetworkManager.h"
#include "story/ScriptManager.h"
#include "support/BadEndCard.h"
#include "story/UICutScene.h"
#include "story/UIScript.h"
#include "story/UIScriptLog.h"
#include "story/UIScriptOption.h"
#include "story/StoryScreenFixture.h"
#include "support/GameFixture.h"

namespace {

class RecordingSelect : public UIBaseSelect<SELECT_DATA> {
    NM_TYPE(RecordingSelect)
public:
    int code = 0;
    void UpdateUI(int selectCode, const std::vector<SELECT_DATA>&) override { code = selectCode; }
    void FinishDirection() override { EnableDirection = false; }
};

// Episode A: a choice at line 2 between branch 1 (label 3, line 4 on course to bad ending 9001)
// and branch 2 (label 5, line 6), joined at line 7, the last line.
constexpr const char* kEpisodeA = R"([
 {"INDEX":1,"BG":{"BG_IMG":"NIGHT"},"CHARACTER":{"CHAR_CODE":3}},
 {"INDEX":2,"SELECT_CODE":1,"CHARACTER":{"CHAR_CODE":3}},
 {"INDEX":3,"SCRIPT_TYPE":1,"CHARACTER":{"CHAR_CODE":1}},
 {"INDEX":4,"SCRIPT_TYPE":1,"BAD_INDEX":9001},
 {"INDEX":5,"SCRIPT_TYPE":2,"CHARACTER":{"CHAR_CODE":1}},
 {"INDEX":6,"SCRIPT_TYPE":2},
 {"INDEX":7,"ESCAPE":1}])";
constexpr const char* kTextA = R"([{"INDEX":1,"SCRIPT":"첫 줄"},{"INDEX":2,"SCRIPT":"어느 쪽으로?"},
 {"INDEX":3,"SCRIPT":"왼쪽"},{"INDEX":4,"SCRIPT":"어두운 골목"},{"INDEX":5,"SCRIPT":"오른쪽"},
 {"INDEX":6,"SCRIPT":"밝은 거리"},{"INDEX":7,"SCRIPT":"끝"}])";

constexpr const char* kDirections = R"([
 {"INDEX":10,"SCEN_NUMBER":1,"NEXT_SCEN_NUMBER":2,"DIRECTION_FILE":"EP_A","SCRIPT_FILE":"EP_A","TYPE":2},
 {"INDEX":11,"SCEN_NUMBER":1,"NEXT_SCEN_NUMBER":2,"DIRECTION_FILE":"EP_A","SCRIPT_FILE":"EP_A","TYPE":2,"NEED_TYPE":4,"NEED_INDEX":500},
 {"INDEX":12,"SCEN_NUMBER":1,"NEXT_SCEN_NUMBER":2,"DIRECTION_FILE":"EP_A","SCRIPT_FILE":"EP_A","TYPE":2,"NEED_TYPE":3,"NEED_INDEX":700},
 {"INDEX":13,"SCEN_NUMBER":1,"NEXT_SCEN_NUMBER":2,"DIRECTION_FILE":"EP_A","SCRIPT_FILE":"EP_A","TYPE":2,"NEED_TYPE":9},
 {"INDEX":20,"SCEN_NUMBER":2,"NEXT_SCEN_NUMBER":3,"DIRECTION_FILE":"EP_A","SCRIPT_FILE":"EP_A","TYPE":2},
 {"INDEX":30,"SCEN_NUMBER":60,"DIRECTION_FILE":"EP_A","SCRIPT_FILE":"EP_A","TYPE":5},
 {"INDEX":40,"SCEN_NUMBER":4,"DIRECTION_FILE":"NO_SUCH_FILE","SCRIPT_FILE":"EP_A","TYPE":2},
 {"INDEX":41,"SCEN_NUMBER":5,"DIRECTION_FILE":"BROKEN","SCRIPT_FILE":"EP_A","TYPE":2}])";

constexpr const char* kEndings = R"([
 {"INDEX":201,"SCEN_NUMBER":1,"DIRECTION_FILE":"EP_A","SCRIPT_FILE":"EP_A","TYPE":92,"RESULT_INDEX":20},
 {"INDEX":202,"SCEN_NUMBER":2,"DIRECTION_FILE":"EP_A","SCRIPT_FILE":"EP_A","TYPE":93,"RESULT_INDEX":20},
 {"INDEX":203,"SCEN_NUMBER":3,"DIRECTION_FILE":"EP_A","SCRIPT_FILE":"EP_A","TYPE":91,"RESULT_INDEX":20}])";

class ScriptManagerTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        UseGameResources();
        AudioDevice::ClearPlayLog();
        ResetNetworkClient();
        ScriptManager::GetHooks() = {};
        Engine::Get().SetInputSource(&input);
        BuildStartScene();
        gm = GameManager::Instance();
        gm->SetDefaultScreenSize(720, 1280);
        ResourceManager::Instance()->Initialization("Pre/", true);
        HoldAssets("scripts", Content());
        HoldAssets("bg", {{"Pre/Textures/BG/NIGHT.png", story_test::NightStreetPng()}});
        TextManager::Instance()->LoadBundleTextFile(kBUNDLE::Scripts, "Scripts/Korean/STRING_SERVER", ".json");
        popup = PushHiddenPopup();
        User().ROUND.MAIN_INDEX = 1;
        sm = ScriptManager::Instance();
        sm->Initialization();
        CompositionRoot::InstallStoryDirector();
        select = Node::Create("RecordingSelect", gm->GetUIRoot())->AddComponent<RecordingSelect>();
        sm->SetSelectLayer(select);
        DownloadManager::Instance()->SetEnabled(false);  // requests stay queued where tests count them
        Mark();
    }
    void TearDown() override {
        Engine::Get().SetInputSource(nullptr);
        ScriptManager::GetHooks() = {};
        NetworkManager::GetHooks() = {};
        GameFixture::TearDown();
        ResetNetworkClient();
    }
    virtual std::map<std::string, std::string> Content() const {
        return {{"Pre/Scripts/DIRECTION_SEQ.json", kDirections},
                {"Pre/Scripts/ENDING_SEQ.json", kEndings},
                {"Pre/Scripts/BAD_ENDING.json", R"([{"BAD_INDEX":9001,"SCEN_NUMBER":1},{"BAD_INDEX":9002,"SCEN_NUMBER":1},{"BAD_INDEX":9003,"SCEN_NUMBER":2}])"},
                {"Pre/Scripts/SELECT.json", R"([{"SELECT_CODE":1,"SELECT_INDEX":500,"INDEX_BUTTON":3},
                                                {"SELECT_CODE":1,"SELECT_INDEX":501,"INDEX_BUTTON":5,"IMAGE":"door","DIR_INDEX":0}])"},
                {"Pre/Scripts/EP_A.json", kEpisodeA},
                {"Pre/Scripts/BROKEN.json", R"({"INDEX":1})"},
                {"Pre/Scripts/Korean/EP_A.json", kTextA},
                {"Pre/Scripts/Korean/STRING_SERVER.json",
                 R"([{"INDEX":51018,"STRING":"광고를 보고 다시 도전할까요?"},{"INDEX":51026,"STRING":"다시 도전할까요?"},
                     {"INDEX":51027,"STRING":"다시 도전"},{"INDEX":51022,"STRING":"광고를 불러올 수 없습니다."}])"}};
    }
    USER_DATA& User() { return DataManager::Instance()->MutableUserData(); }
    // Requests sent since the last Mark().
    size_t Requests() const { return Pending() - m_nMark; }
    void Mark() { m_nMark = Pending(); }
    // Forgets the queued requests, as if their answers had come.
    void DropRequests() {
        DownloadManager::Instance()->DisposeObject();
        DownloadManager::Instance()->SetEnabled(false);
        Mark();
    }
    static size_t Pending() { return DownloadManager::Instance()->QueueCount() + (DownloadManager::Instance()->IsDownloading() ? 1 : 0); }
    size_t m_nMark = 0;
    // Closes the entry popup as its animation would.
    void Enter() {
        UIEntryPopup* entry = gm->GetObject<UIEntryPopup>();
        ASSERT_NE(entry, nullptr);
        entry->EndCallback();
        Frames(1);
    }
    void Tap(Vector2 world = {0, 200}) {
        input.Tap(Engine::Get().WorldToScreen(world));
        Frames(2);
    }
    // Taps until the player has moved past `line` (each tap first completes the typing).
    void AdvancePast(int line) {
        for (int i = 0; i < 20 && sm->GetCurrentIndex() <= line && sm->GetState() != ScriptManager::kSTATE::Select; ++i) Tap();
    }
    std::string PopupText() const { return popup->MessageLabel() ? popup->MessageLabel()->GetText() : ""; }

    ScriptedInput input;
    GameManager* gm = nullptr;
    ScriptManager* sm = nullptr;
    UIBasePopup* popup = nullptr;
    RecordingSelect* select = nullptr;
};

}  // namespace

TEST_F(ScriptManagerTest, InitialisationLoadsTablesAndAnswersTheProgressQueries) {
    EXPECT_EQ(sm->SideStorySeqList().size(), 1u);
    EXPECT_EQ(sm->GetBadEndingCount(), 2);
    EXPECT_EQ(sm->GetEndingCount(), 5);
    EXPECT_EQ(sm->GetImageSelectCount(), 1);
    EXPECT_TRUE(sm->IsImageSelect(501));
    EXPECT_FALSE(sm->IsImageSelect(500));
    EXPECT_EQ(sm->GetStoryType(0), 1);
    EXPECT_EQ(sm->GetStoryType(2), 2);
    EXPECT_EQ(sm->GetStoryType(77), 0);
    EXPECT_EQ(sm->GetMainStoryNum(), 1);
    // Registered with the progress store and the protocol.
    User().SYNTHESIS.COMPLETE_STORY = {201, 9001, 9002, 9003};
    EXPECT_EQ(DataManager::Instance()->GetCompleteEndingCount(DataManager::kTYPE_HAPPY_ENDING), 1);
    EXPECT_EQ(NetworkManager::GetHooks().badEndingCount(), 2);
    EXPECT_EQ(NetworkManager::GetHooks().storyType(), 0);
    EXPECT_EQ(sm->GetFirstRecordEnding(2)->INDEX, 202);
    EXPECT_FALSE(sm->IsPlay());
}

TEST_F(ScriptManagerTest, MainStoryTakesTheLastConditionalRowThatHoldsElseTheFirstPlainRow) {
    struct Case {
        std::vector<int> selects, cutScenes;
        int expected;
    };
    const Case cases[] = {{{}, {}, 10}, {{500}, {}, 11}, {{}, {700}, 12}, {{500}, {700}, 12}};
    for (const Case& c : cases) {
        sm->Reset();
        User().ROUND.SELECT = c.selects;
        User().ROUND.CUT_SCENE = c.cutScenes;
        ASSERT_TRUE(sm->PlayMainStory());
        EXPECT_EQ(sm->GetCurrentDirectionIndex(), c.expected);
        EXPECT_EQ(sm->CurrentType(), ScriptManager::kTYPE::MainStory);
        EXPECT_TRUE(gm->HasKey<UIEntryPopup>() && gm->HasKey<UIScriptOption>());
        gm->Pop<UIEntryPopup>();
        Frames(1);
    }
    sm->Reset();
    User().ROUND.MAIN_INDEX = 9;
    EXPECT_FALSE(sm->PlayMainStory());
    EXPECT_EQ(sm->GetCurrentDirectionIndex(), 0);
}

TEST_F(ScriptManagerTest, EndingChoiceByTypeOrderAndMostRequiredChoices) {
    auto ending = [](int index, int type, std::vector<int> needs, int result = 20) {
        ENDING_SEQ_DATA e;
        e.INDEX = index;
        e.SCEN_NUMBER = index;
        e.TYPE = type;
        e.RESULT_INDEX = result;
        e.DIRECTION_FILE = e.SCRIPT_FILE = "EP_A";
        for (int n : needs) e.NEED_INDEX.push_back({n});
        return e;
    };
    struct Case {
        const char* what;
        std::vector<ENDING_SEQ_DATA> endings;
        int expected;  // 0: nothing earned
    };
    const Case cases[] = {
        {"more required choices win", {ending(1, 92, {1, 2}), ending(2, 92, {1, 2, 3}), ending(3, 92, {1})}, 2},
        {"a tie goes to the earlier row", {ending(1, 92, {1, 2}), ending(2, 92, {2, 3})}, 1},
        {"a choice not taken disqualifies", {ending(1, 92, {1, 4}), ending(2, 92, {1})}, 2},
        {"normal over bad when no happy qualifies", {ending(1, 94, {1}), ending(2, 93, {}), ending(3, 92, {}, 99)}, 2},
        {"bad as the last resort", {ending(1, 94, {}), ending(2, 93, {}, 99)}, 1},
        {"nothing earned", {ending(1, 92, {}, 99)}, 0},
    };
    User().ROUND.COMPLETE_STORY = {20};
    User().ROUND.SELECT = {1, 2, 3};
    for (const Case& c : cases) {
        sm->Reset();
        sm->SetTables({}, c.endings, {});
        bool started = sm->PlayEnding();
        EXPECT_EQ(started, c.expected != 0) << c.what;
        EXPECT_EQ(sm->GetCurrentDirectionIndex(), c.expected) << c.what;
        gm->Pop<UIEntryPopup>();
        Frames(1);
    }
}

TEST_F(ScriptManagerTest, HiddenEndingSelectorOnlyAfterAHappyAndANormalEnding) {
    std::function<void()> trueEnding, happyEnding;
    ScriptManager::GetHooks().showEndingSelector = [&](std::function<void()> t, std::function<void()> h) {
        trueEnding = std::move(t);
        happyEnding = std::move(h);
    };
    User().ROUND.COMPLETE_STORY = {20};
    // Only a happy ending before: the happy ending plays at once.
    User().SYNTHESIS.COMPLETE_STORY = {201};
    ASSERT_TRUE(sm->PlayEnding());
    EXPECT_FALSE(trueEnding);
    EXPECT_EQ(sm->GetCurrentDirectionIndex(), 201);
    sm->Reset();
    gm->Pop<UIEntryPopup>();
    Frames(1);
    // A happy and a normal ending before: the reader chooses.
    User().SYNTHESIS.COMPLETE_STORY = {201, 202};
    ASSERT_TRUE(sm->PlayEnding());
    ASSERT_TRUE(trueEnding && happyEnding);
    EXPECT_EQ(sm->GetCurrentDirectionIndex(), 0) << "nothing prepared before the choice";
    trueEnding();
    EXPECT_EQ(sm->GetCurrentDirectionIndex(), 203);
    EXPECT_EQ(sm->CurrentType(), ScriptManager::kTYPE::HiddenEnding);
    sm->Reset();
    gm->Pop<UIEntryPopup>();
    Frames(1);
    happyEnding();
    EXPECT_EQ(sm->GetCurrentDirectionIndex(), 201);
}

TEST_F(ScriptManagerTest, FollowingStoryWithoutSavedPositionTouchesNothing) {
    EXPECT_FALSE(sm->PlayFollowingStory());
    EXPECT_EQ(sm->GetCurrentDirectionIndex(), 0);
    EXPECT_FALSE(gm->HasKey<UIEntryPopup>());
    EXPECT_FALSE(gm->HasKey<UIScriptOption>());
    EXPECT_EQ(sm->GetState(), ScriptManager::kSTATE::None);
    EXPECT_EQ(Requests(), 0u);
}

TEST_F(ScriptManagerTest, FollowingStoryResumesAtTheSavedLineWithoutEntryPopup) {
    User().FOLLOWING.INDEX = 20;
    User().FOLLOWING.TYPE = 2;
    User().FOLLOWING.SCRIPT_INDEX = 2;
    ASSERT_TRUE(sm->PlayFollowingStory());
    Frames(2);
    EXPECT_EQ(sm->GetCurrentDirectionIndex(), 20);
    EXPECT_FALSE(gm->HasKey<UIEntryPopup>());
    EXPECT_TRUE(gm->HasKey<UIScriptOption>());
    EXPECT_EQ(sm->GetCurrentIndex(), 2);
    // The fold logs the lines before the resume line; the talk box logs the line it shows.
    std::vector<std::string> log;
    for (const auto& e : sm->GetLog()) log.push_back(e.SCRIPT);
    EXPECT_EQ(log, (std::vector<std::string>{"첫 줄", "어느 쪽으로?"}));
}

// A resume goes through the branch the saved answer chose, as play did, and logs its label.
TEST_F(ScriptManagerTest, ResumeFoldsOnlyTheBranchTheSavedAnswerChose) {
    struct Case {
        std::vector<int> saved;
        std::vector<std::string> folded;
    };
    const Case cases[] = {
        {{501}, {"첫 줄", "어느 쪽으로?", "오른쪽", "밝은 거리"}},
        {{500}, {"첫 줄", "어느 쪽으로?", "왼쪽", "어두운 골목"}},
        {{}, {"첫 줄", "어느 쪽으로?", "왼쪽", "어두운 골목", "오른쪽", "밝은 거리"}},  // nothing recorded: every line
    };
    for (const Case& c : cases) {
        sm->Reset();
        User().FOLLOWING = {};
        User().FOLLOWING.INDEX = 20;
        User().FOLLOWING.TYPE = 2;
        User().FOLLOWING.SCRIPT_INDEX = 7;
        User().FOLLOWING.SELECT = c.saved;
        ASSERT_TRUE(sm->PlayFollowingStory());
        std::vector<std::string> log;
        for (const auto& e : sm->GetLog()) log.push_back(e.SCRIPT);
        ASSERT_GE(log.size(), c.folded.size());
        log.resize(c.folded.size());  // the talk box may have logged the resume line after them
        EXPECT_EQ(log, c.folded) << ::testing::PrintToString(c.saved);
        sm->ClearLogs();
    }
}

// Side stories share the direction table but are never an episode of the round.
TEST_F(ScriptManagerTest, SideStoryRowsNeverPlayAsEpisodes) {
    User().ROUND.MAIN_INDEX = 60;  // direction 30, a side story, has this number
    EXPECT_FALSE(sm->PlayMainStory());
    EXPECT_EQ(sm->GetCurrentDirectionIndex(), 0);
    EXPECT_EQ(sm->GetStoryType(60), 0);
    EXPECT_EQ(sm->GetMainStoryNum(), 0);
    EXPECT_EQ(sm->GetStoryType(1), 2);
}

// StoryStart goes out for a story played from its first line: not for a resume or a retry,
// not for a direction a choice carries on, and not for a side story.
TEST_F(ScriptManagerTest, StoryStartIsReportedOnlyForAStoryPlayedFromItsBeginning) {
    std::vector<int> starts;
    ScriptManager::GetHooks().storyStart = [&](int dir) { starts.push_back(dir); };
    ASSERT_TRUE(sm->PlayMainStory());
    Enter();
    EXPECT_EQ(starts, std::vector<int>{10});
    sm->PlayGame(false, 2);  // a bad ending's retry goes back to the choice line
    sm->PlayDirection(20);   // the chosen answer's direction follows
    EXPECT_EQ(starts, std::vector<int>{10});
    sm->Reset();
    ASSERT_TRUE(sm->PlaySideStory(30));
    Enter();
    EXPECT_EQ(starts, std::vector<int>{10});
    sm->Reset();
    ASSERT_TRUE(sm->EndingReplay(201));
    Enter();
    EXPECT_EQ(starts, (std::vector<int>{10, 201}));
}

TEST_F(ScriptManagerTest, PressOnAnOptionBarButtonDoesNotAdvance) {
    ASSERT_TRUE(sm->PlayMainStory());
    Enter();
    Tap();  // completes the typing of line 1
    ASSERT_EQ(sm->GetCurrentIndex(), 1);
    UIScriptOption* option = gm->GetObject<UIScriptOption>();
    ASSERT_NE(option, nullptr);
    Node* button = option->GetNode()->Find("Root/BtnLog");
    ASSERT_NE(button, nullptr);
    Vector3 at = button->WorldPosition();
    Vector2 onButton = Engine::Get().WorldToScreen({at.x, at.y});
    // Pressed on the button and released off it (no click): the press belongs to the button.
    input.Press(onButton);
    input.Release(Engine::Get().WorldToScreen({0, 200}));
    Frames(3);
    EXPECT_EQ(sm->GetCurrentIndex(), 1);
    EXPECT_FALSE(gm->HasKey<UIScriptLog>());
    Tap();  // the same press where nothing takes it advances
    EXPECT_EQ(sm->GetCurrentIndex(), 2);
}

TEST_F(ScriptManagerTest, ReadingLogPausesTypingAndVoiceAndClosingResumesBoth) {
    ASSERT_TRUE(sm->PlayMainStory());
    Enter();
    UIScript* talk = gm->GetObject<UIScript>();
    ASSERT_NE(talk, nullptr);
    AudioSource* voice = SoundManager::Instance()->VoiceSource();
    voice->clip = AudioClip::Silent("voice", 5);
    voice->Play();
    EXPECT_FALSE(talk->IsPause());
    gm->GetObject<UIScriptOption>()->OnBtnLog();
    Frames(1);
    ASSERT_TRUE(gm->HasKey<UIScriptLog>());
    EXPECT_TRUE(talk->IsPause());
    EXPECT_TRUE(voice->IsPaused());
    EXPECT_TRUE(sm->IsPause());
    int at = sm->GetCurrentIndex();
    Tap();
    Tap();
    EXPECT_EQ(sm->GetCurrentIndex(), at) << "no advance under the log";
    gm->GetObject<UIScriptLog>()->OnBtnClose();
    Frames(2);
    EXPECT_FALSE(talk->IsPause());
    EXPECT_FALSE(voice->IsPaused());
    EXPECT_FALSE(sm->IsPause());
}

TEST_F(ScriptManagerTest, NothingAdvancesUnderAPopupOrAnAdvertisementPageNotEvenInAutoMode) {
    bool adPage = false;
    ScriptManager::GetHooks().fullScreenAdShowing = [&] { return adPage; };
    ASSERT_TRUE(sm->PlayMainStory());
    Enter();
    UIScript* talk = gm->GetObject<UIScript>();
    sm->SetAuto(kAUTO::FastAuto);
    auto covered = [&](const char* what) {
        Frames(2);
        EXPECT_TRUE(sm->IsCovered()) << what;
        EXPECT_TRUE(talk->IsPause()) << what;
        const int at = sm->GetCurrentIndex();
        Frames(240);
        Tap();
        EXPECT_EQ(sm->GetCurrentIndex(), at) << what;
    };
    adPage = true;
    covered("the advertisement page");
    adPage = false;
    Frames(2);
    EXPECT_FALSE(sm->IsCovered());
    EXPECT_FALSE(talk->IsPause());
    popup->UpdateUI("알림");
    popup->UpdateConfirmButton(Constants::kTEXT_CONFIRM, false, nullptr);
    covered("the common popup");
    popup->OnBtnConfirm();
    const int at = sm->GetCurrentIndex();
    for (int i = 0; i < 240 && sm->GetCurrentIndex() == at; ++i) Frames(1);
    EXPECT_NE(sm->GetCurrentIndex(), at) << "uncovered, auto mode goes on";
}

TEST_F(ScriptManagerTest, FocusLossSavesThePositionExceptDuringAReplay) {
    ASSERT_TRUE(sm->PlayMainStory());
    Enter();
    gm->OnApplicationFocus(false);
    EXPECT_EQ(Requests(), 1u);
    EXPECT_EQ(User().FOLLOWING.INDEX, 10);
    EXPECT_EQ(User().FOLLOWING.SCRIPT_INDEX, 1);
    sm->Reset();
    User().FOLLOWING = {};
    Mark();
    ASSERT_TRUE(sm->EndingReplay(201));
    Enter();
    ASSERT_TRUE(sm->IsPlay());
    gm->OnApplicationFocus(false);
    EXPECT_EQ(Requests(), 0u);
    EXPECT_EQ(User().FOLLOWING.INDEX, 0);
}

TEST_F(ScriptManagerTest, ResumeFoldTakesDownACutSceneMarkedForRemoval) {
    auto line = [](int index, int cutName, int cutCheck) {
        EPISODE_DATA e;
        e.INDEX = index;
        e.CUT_SCENE.CUT_NAME = cutName;
        e.CUT_SCENE.CUT_CHECK = cutCheck;
        return e;
    };
    // Line 3 shows picture 101 without removal mark; line 6 has `cutAt6` with `checkAt6`.
    struct Case {
        int cutAt6, checkAt6;
        int expected;
    };
    for (Case c : {Case{0, 1, 0}, Case{0, 0, 101}, Case{102, 0, 102}, Case{102, 1, 0}}) {
        std::vector<EPISODE_DATA> lines;
        for (int i = 1; i <= 10; ++i) lines.push_back(line(i, i == 3 ? 101 : i == 6 ? c.cutAt6 : 0, i == 6 ? c.checkAt6 : 0));
        sm->SetEpisodeData(lines, {});
        sm->ClearLogs();
        sm->PlayFollowing(10);
        FollowingLine<EPISODE_DATA> acc;
        for (const auto& l : lines) sm->CheckFollowingData(l, acc);
        EXPECT_EQ(acc.line.CUT_SCENE.CUT_NAME, c.expected) << c.cutAt6 << " " << c.checkAt6;
        EXPECT_EQ(sm->GetEpisodeData(3)->CUT_SCENE.CUT_NAME, 101) << "the loaded line is untouched";
        EXPECT_EQ(acc.line.SOUND, "");
    }
}

TEST_F(ScriptManagerTest, ChoiceRecordsItsCourseAndANextDirectionPlaysBeforeTheBadEnding) {
    ASSERT_TRUE(sm->PlayMainStory());
    Enter();
    AdvancePast(1);
    AdvancePast(1);
    for (int i = 0; i < 3 && sm->GetState() != ScriptManager::kSTATE::Select; ++i) Tap();
    ASSERT_EQ(sm->GetState(), ScriptManager::kSTATE::Select);
    EXPECT_EQ(select->code, 1);
    select->EnableDirection = false;  // the choice layer closes as it hands the choice on
    sm->AddSelect(500);
    sm->SelectIndex(3, 20);  // left: on course to bad ending 9001, then direction 20
    EXPECT_EQ(User().FOLLOWING.SELECT, std::vector<int>{500});
    EXPECT_EQ(User().FOLLOWING.BAD_INDEX, 9001);
    EXPECT_EQ(User().FOLLOWING.BAD_SCRIPT_INDEX, 2);
    EXPECT_EQ(User().FOLLOWING.NEXT_DIR_INDEX, 20);
    EXPECT_EQ(sm->GetCurrentIndex(), 4);
    ASSERT_GE(sm->GetLog().size(), 2u);
    EXPECT_EQ(sm->GetLog()[sm->GetLog().size() - 2].SCRIPT, "왼쪽") << "the label, then the branch's first line";
    // The branch joins line 7, the last line; the next advance ends the episode.
    for (int i = 0; i < 10 && sm->GetCurrentDirectionIndex() == 10; ++i) Tap();
    EXPECT_EQ(sm->GetCurrentDirectionIndex(), 20) << "the next direction first";
    EXPECT_EQ(User().FOLLOWING.NEXT_DIR_INDEX, 0);
    EXPECT_EQ(User().FOLLOWING.COMPLETE_STORY, std::vector<int>{10});
    EXPECT_FALSE(gm->HasKey<UIEntryPopup>()) << "a linked direction has no entry popup";
    EXPECT_EQ(Requests(), 0u);
    // Direction 20 ends: now the bad ending is offered.
    sm->FinishEpisode(false);
    ASSERT_TRUE(PassBadEndCard([&](int n) { Frames(n); })) << "the end card comes first";
    Frames(1);
    EXPECT_TRUE(popup->GetNode()->ActiveSelf());
    EXPECT_EQ(PopupText(), "광고를 보고 다시 도전할까요?");
    EXPECT_EQ(Requests(), 0u);
}

TEST_F(ScriptManagerTest, BadEndingPopupWithAndWithoutTheRemoveAdItem) {
    ASSERT_TRUE(sm->PlayMainStory());
    Enter();
    User().FOLLOWING.BAD_INDEX = 9001;
    User().FOLLOWING.BAD_SCRIPT_INDEX = 2;
    std::vector<ScriptManager::kVIDEO_RESULT> results = {ScriptManager::kVIDEO_RESULT::Cancel};
    int videos = 0;
    ScriptManager::GetHooks().showRewardedVideo = [&](kAD, std::function<void(ScriptManager::kVIDEO_RESULT)> done) {
        ++videos;
        done(results[0]);
    };
    // With the remove-ad item the popup retries without a video.
    User().ITEM.push_back({Constants::kITEM_REMOVE_AD, 1});
    sm->FinishEpisode(false);
    ASSERT_TRUE(PassBadEndCard([&](int n) { Frames(n); })) << "the end card comes first";
    EXPECT_EQ(PopupText(), "다시 도전할까요?");
    popup->OnBtnYes();
    EXPECT_EQ(videos, 0);
    EXPECT_EQ(Requests(), 1u);
    DropRequests();
    // Without it a video comes first.
    User().ITEM.clear();
    sm->FinishEpisode(false);
    ASSERT_TRUE(PassBadEndCard([&](int n) { Frames(n); })) << "the end card comes first";
    EXPECT_EQ(PopupText(), "광고를 보고 다시 도전할까요?");
    // A cancelled video brings the popup back; nothing is sent.
    popup->OnBtnYes();
    EXPECT_EQ(videos, 1);
    EXPECT_TRUE(popup->GetNode()->ActiveSelf());
    EXPECT_EQ(PopupText(), "광고를 보고 다시 도전할까요?");
    EXPECT_EQ(Requests(), 0u);
    // A watched video retries: the bad ending is reported.
    results[0] = ScriptManager::kVIDEO_RESULT::Rewarded;
    popup->OnBtnYes();
    EXPECT_EQ(videos, 2);
    EXPECT_EQ(Requests(), 1u);
}

TEST_F(ScriptManagerTest, EpisodeEndIsSentOnceAndAgainOnlyAfterTheRefusalWasSeen) {
    // No server here: every request is refused, with the network error popup.
    int sent = 0;
    DownloadManager::Instance()->SetEnabled(true);
    DownloadManager::Instance()->SetOnConnected([&](bool started) { sent += started ? 1 : 0; });
    ASSERT_TRUE(sm->PlayMainStory());
    Enter();
    sm->SetAuto(kAUTO::FastAuto);
    for (int i = 0; i < 300 && sm->GetState() != ScriptManager::kSTATE::Select; ++i) Frames(1);
    ASSERT_EQ(sm->GetState(), ScriptManager::kSTATE::Select);
    select->EnableDirection = false;
    sm->SelectIndex(5, 0);
    for (int i = 0; i < 300 && !popup->GetNode()->ActiveSelf(); ++i) Frames(1);
    ASSERT_TRUE(popup->GetNode()->ActiveSelf());
    EXPECT_EQ(sm->GetCurrentIndex(), 7);
    Frames(30);  // the player reports the end on every idle frame
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(User().FOLLOWING.COMPLETE_STORY, std::vector<int>{10});
    EXPECT_TRUE(sm->IsPlay()) << "the story stays behind the error";
    popup->OnBtnConfirm();
    Frames(3);
    EXPECT_EQ(sent, 2) << "the next report tries again";
}

TEST_F(ScriptManagerTest, ClosingShowsCreditsAfterAHappyEndingButNotAfterAReplay) {
    std::vector<int> credits;
    int interstitials = 0;
    ScriptManager::GetHooks().showCredit = [&](int scen) { credits.push_back(scen); };
    ScriptManager::GetHooks().showInterstitial = [&](std::function<void()>) {
        ++interstitials;
        return true;
    };
    DataManager::Instance()->SetValueTable({{Constants::kIVALUE_INTERSTITIAL_AD_MIN_SCEN_NUMBER, 0}, {Constants::kIVALUE_INTERSTITIAL_AD_RATE, 100}});
    User().ROUND.COMPLETE_STORY = {20};
    UIFade::kDURING = 0.1f;
    ASSERT_TRUE(sm->PlayEnding());
    Enter();
    sm->DisposeUI();
    EXPECT_EQ(sm->GetState(), ScriptManager::kSTATE::None);
    Frames(20);
    EXPECT_EQ(credits, std::vector<int>{1});
    EXPECT_EQ(interstitials, 0);
    EXPECT_FALSE(gm->HasKey<UIScriptOption>());
    EXPECT_EQ(sm->GetCurrentDirectionIndex(), 0);
    // A replay closes without a record and without credits, through the interstitial decision.
    ASSERT_TRUE(sm->EndingReplay(201));
    Enter();
    sm->FinishEpisode(false);
    Frames(20);
    EXPECT_EQ(credits.size(), 1u);
    EXPECT_EQ(interstitials, 1);
    EXPECT_EQ(Requests(), 0u);
    EXPECT_FALSE(sm->IsReplay());
    UIFade::kDURING = 1.5f;
}

TEST_F(ScriptManagerTest, InterstitialOnlyAboveTheMinimumEpisode) {
    int shown = 0, continued = 0;
    ScriptManager::GetHooks().showInterstitial = [&](std::function<void()>) {
        ++shown;
        return true;
    };
    DataManager::Instance()->SetValueTable({{Constants::kIVALUE_INTERSTITIAL_AD_MIN_SCEN_NUMBER, 5}, {Constants::kIVALUE_INTERSTITIAL_AD_RATE, 100}});
    for (int mainIndex : {0, 4, 5}) {
        User().ROUND.MAIN_INDEX = mainIndex;
        sm->ShowInterstitialAd([&] { ++continued; });
    }
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(continued, 3);
    User().ROUND.MAIN_INDEX = 6;
    sm->ShowInterstitialAd([&] { ++continued; });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(continued, 3) << "the interstitial's close runs the continuation";
    // No promotion entry: straight on.
    ScriptManager::GetHooks().showInterstitial = [&](std::function<void()>) { return false; };
    sm->ShowInterstitialAd([&] { ++continued; });
    EXPECT_EQ(continued, 4);
}

TEST_F(ScriptManagerTest, MissingOrMalformedEpisodeFileShowsAMessageAndReturnsToTheLobby) {
    for (int mainIndex : {4, 5}) {
        User().ROUND.MAIN_INDEX = mainIndex;
        EXPECT_TRUE(sm->PlayMainStory()) << "handled: the reader is told";
        EXPECT_EQ(sm->GetCurrentDirectionIndex(), 0);
        EXPECT_FALSE(gm->HasKey<UIEntryPopup>());
        EXPECT_TRUE(popup->GetNode()->ActiveSelf());
        EXPECT_EQ(PopupText(), "이야기 파일을 읽을 수 없습니다.\n로비로 돌아갑니다.");
        popup->OnBtnConfirm();
        EXPECT_EQ(sm->GetState(), ScriptManager::kSTATE::None);
        EXPECT_FALSE(gm->HasKey<UIScriptOption>());
    }
}

TEST_F(ScriptManagerTest, GivingUpSavesThePositionFirst) {
    ASSERT_TRUE(sm->PlayMainStory());
    Enter();
    sm->FinishEpisode(true);
    EXPECT_EQ(Requests(), 1u);
    EXPECT_EQ(User().FOLLOWING.INDEX, 10);
    EXPECT_TRUE(sm->IsPlay()) << "the screen stays until the server has the position";
}

TEST_F(ScriptManagerTest, SideStoryUsesItsOwnRecordAndResumesThere) {
    // A position saved for another side story starts this one from its entry popup.
    User().SIDE_FOLLOWING.INDEX = 31;
    User().SIDE_FOLLOWING.SCRIPT_INDEX = 2;
    ASSERT_TRUE(sm->PlaySideStory(30));
    EXPECT_TRUE(gm->HasKey<UIEntryPopup>());
    sm->Reset();
    gm->Pop<UIEntryPopup>();
    Frames(1);
    User().SIDE_FOLLOWING.INDEX = 30;
    ASSERT_TRUE(sm->PlaySideStory(30));
    Frames(1);
    EXPECT_EQ(sm->GetCurrentIndex(), 2);
    EXPECT_FALSE(gm->HasKey<UIEntryPopup>());
    EXPECT_EQ(NetworkManager::GetHooks().storyType(), 5);
    sm->AddSelect(500);
    EXPECT_EQ(User().SIDE_FOLLOWING.SELECT, std::vector<int>{500});
    EXPECT_TRUE(User().FOLLOWING.SELECT.empty());
    EXPECT_FALSE(sm->PlaySideStory(999));
}

TEST_F(ScriptManagerTest, StartReportsAFreshStoryAndShowsTheBannerUnlessAdsAreRemoved) {
    struct Case {
        int savedIndex;
        bool removeAd;
        int starts, banners;
    };
    const Case cases[] = {{0, false, 1, 1}, {10, false, 0, 1}, {0, true, 1, 0}};
    for (const Case& c : cases) {
        int starts = 0, banners = 0;
        ScriptManager::GetHooks().storyStart = [&](int dir) { starts += dir == 10 ? 1 : 100; };
        ScriptManager::GetHooks().showBanner = [&] { ++banners; };
        User().FOLLOWING = {};
        User().FOLLOWING.INDEX = c.savedIndex;
        User().FOLLOWING.TYPE = 2;
        User().ITEM.clear();
        if (c.removeAd) User().ITEM.push_back({Constants::kITEM_REMOVE_AD, 1});
        ASSERT_TRUE(c.savedIndex ? sm->PlayFollowingStory() : sm->PlayMainStory());
        Enter();
        EXPECT_EQ(starts, c.starts) << c.savedIndex << c.removeAd;
        EXPECT_EQ(banners, c.banners) << c.savedIndex << c.removeAd;
        sm->Reset();
    }
}

TEST_F(ScriptManagerTest, AutoModeReachesTheOptionBarAndTheTalkBox) {
    ASSERT_TRUE(sm->PlayMainStory());
    Enter();
    UIScript* talk = gm->GetObject<UIScript>();
    sm->SetAuto(kAUTO::FastAuto);
    EXPECT_TRUE(talk->IsFastAuto());
    EXPECT_TRUE(gm->GetObject<UIScriptOption>()->GetNode()->Find("Root/BtnAuto/FastAuto")->ActiveSelf());
    sm->SetAuto(kAUTO::None);
    EXPECT_FALSE(talk->IsFastAuto());
}

TEST_F(ScriptManagerTest, SignOutDestroysTheDirectorAndItsProgressQueries) {
    User().SYNTHESIS.COMPLETE_STORY = {201};
    ASSERT_EQ(DataManager::Instance()->GetCompleteEndingCount(DataManager::kTYPE_HAPPY_ENDING), 1);
    NetworkManager::GetHooks().destroyStoryDirector();
    Frames(1);
    EXPECT_FALSE(ScriptManager::HasInstance());
    EXPECT_EQ(DataManager::Instance()->GetCompleteEndingCount(DataManager::kTYPE_HAPPY_ENDING), 0);
    EXPECT_EQ(NetworkManager::GetHooks().storyType(), 0);
    EXPECT_EQ(ScriptDirector::Current(), nullptr);
}

namespace {
// The sample story as the game ships it.
class ScriptManagerSampleTest : public ScriptManagerTest {
protected:
    std::map<std::string, std::string> Content() const override { return SampleScripts(); }
};
}  // namespace

TEST_F(ScriptManagerSampleTest, EveryDirectionAndEndingOfTheSampleStoryCanBePlayed) {
    std::vector<std::string> faults;
    auto check = [&](int index, bool started) {
        if (!started || popup->GetNode()->ActiveSelf() || sm->GetCurrentDirectionIndex() != index || !sm->IsPlay())
            faults.push_back(std::to_string(index));
        popup->Hide();
        sm->Reset();
        gm->Pop<UIEntryPopup>();
        Frames(1);
    };
    ASSERT_FALSE(sm->EndingSeqList().empty());
    ASSERT_GT(sm->GetBadEndingCount(), 0);
    auto enter = [&](bool started) {
        if (started && gm->HasKey<UIEntryPopup>()) Enter();
        return started;
    };
    for (const auto& e : sm->EndingSeqList()) check(e.INDEX, enter(sm->EndingReplay(e.INDEX)));
    for (const auto& d : sm->SideStorySeqList()) check(d.INDEX, enter(sm->PlaySideStory(d.INDEX)));
    // Each episode of the round, prologue first, as the lobby asks for it.
    for (int episode = 0; episode <= 7; ++episode) {
        User().ROUND.MAIN_INDEX = episode;
        if (!sm->PlayMainStory()) {
            faults.push_back("episode " + std::to_string(episode));
            continue;
        }
        Enter();
        int index = sm->GetCurrentDirectionIndex();
        check(index, index != 0);
    }
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

#ifdef NM_HAVE_SERVER
#include "GameServer.h"
#include "platform/PlatformServices.h"

namespace {
// The director against a real game server: what the packets promised is what the record holds.
class ScriptManagerServerTest : public ScriptManagerTest {
protected:
    void SetUp() override {
        ScriptManagerTest::SetUp();
        DownloadManager::Instance()->SetEnabled(true);
        Preferences::Open(m_sDataDir + "/prefs.json");
        GameServerOptions o;
        o.dataDir = m_sDataDir + "/server";
        server = std::make_unique<GameServer>(o);
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
        std::string base = "http://127.0.0.1:" + std::to_string(server->Port());
        PlatformServices::Reset();
        PlatformServices::InstallStandIns({base, {}, {}, {}, {}, {}});
        NetworkManager::Instance()->SetBaseURL(base + "/game");
        StartUp();
        ASSERT_NO_FATAL_FAILURE(SignInAsGuest());
        ASSERT_TRUE(Idle());
        bool moved = false;
        NetworkManager::Instance()->ReqFinishStory(1, [&] { moved = true; });  // the round at episode 1
        ASSERT_TRUE(Until([&] { return moved; }));
    }
    void TearDown() override {
        Engine::Get().Reset();
        PlatformServices::Reset();
        if (server) server->Stop();
        ScriptManagerTest::TearDown();
    }
    bool ReachChoice() {
        for (int i = 0; i < 10 && sm->GetState() != ScriptManager::kSTATE::Select; ++i) Tap();
        return sm->GetState() == ScriptManager::kSTATE::Select;
    }
    void Choose(int selectIndex, int label) {
        select->EnableDirection = false;
        sm->AddSelect(selectIndex);
        sm->SelectIndex(label, 0);
    }
    std::unique_ptr<GameServer> server;
};
}  // namespace

TEST_F(ScriptManagerServerTest, BadEndingRetryResumesAtTheChoiceAndTheFinishReachesTheRound) {
    ScriptManager::GetHooks().showRewardedVideo = [](kAD, std::function<void(ScriptManager::kVIDEO_RESULT)> done) {
        done(ScriptManager::kVIDEO_RESULT::Rewarded);
    };
    ASSERT_EQ(User().ROUND.MAIN_INDEX, 1);
    ASSERT_TRUE(sm->PlayMainStory());
    Enter();
    ASSERT_TRUE(ReachChoice());
    Choose(500, 3);  // the fatal branch
    for (int i = 0; i < 10 && !GameManager::Instance()->HasKey<UIBadEndCard>(); ++i) Tap();
    // The end card first ("BAD END" and the ending's title), then the retry question.
    UIBadEndCard* card = GameManager::Instance()->GetObject<UIBadEndCard>();
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(popup->GetNode()->ActiveSelf());
    card->OnBtn();  // a tap still coming from the last line does not close it
    EXPECT_TRUE(card->GetNode()->ActiveSelf());
    ASSERT_TRUE(PassBadEndCard([&](int n) { Frames(n); }));
    ASSERT_TRUE(popup->GetNode()->ActiveSelf());
    EXPECT_EQ(PopupText(), "광고를 보고 다시 도전할까요?");
    popup->OnBtnYes();  // the video is watched: retry
    ASSERT_TRUE(Until([&] { return DataManager::Instance()->UserData().FOLLOWING.BAD_INDEX == 0 && sm->IsPlay(); }));
    EXPECT_TRUE(DataManager::Instance()->HasRoundCompleteStory(9001));
    EXPECT_EQ(sm->GetCurrentIndex(), 2) << "back at the line that opened the choice";
    EXPECT_TRUE(ReachChoice()) << "the choice opens again";
    EXPECT_EQ(sm->GetCurrentIndex(), 2);
    EXPECT_EQ(sm->FatalSelect(), 500) << "the option that led to the bad ending is marked";
    std::vector<std::string> log;
    for (const auto& e : sm->GetLog()) log.push_back(e.SCRIPT);
    EXPECT_EQ(log, (std::vector<std::string>{"첫 줄", "어느 쪽으로?"})) << "the log restarts from the fold";

    Choose(501, 5);
    EXPECT_EQ(sm->FatalSelect(), 0);
    for (int i = 0; i < 10 && sm->IsPlay(); ++i) Tap();
    ASSERT_TRUE(Until([&] { return DataManager::Instance()->UserData().ROUND.MAIN_INDEX == 2; }));
    const USER_DATA& u = DataManager::Instance()->UserData();
    EXPECT_EQ(u.FOLLOWING.INDEX, 0) << "the episode in progress is emptied";
    EXPECT_TRUE(DataManager::Instance()->HasRoundCompleteStory(10));
    EXPECT_FALSE(DataManager::Instance()->HasRoundSelect(500)) << "the retried fatal answer was taken back";
    EXPECT_TRUE(DataManager::Instance()->HasRoundSelect(501));
    EXPECT_FALSE(sm->IsPlay());
}

TEST_F(ScriptManagerServerTest, GivingUpSavesThePositionAndTheLobbyCanContinue) {
    ASSERT_TRUE(sm->PlayMainStory());
    Enter();
    ASSERT_TRUE(ReachChoice());
    Choose(501, 5);
    sm->FinishEpisode(true);
    ASSERT_TRUE(Until([&] { return !sm->IsPlay(); }));
    const FOLLOWING_DATA& f = DataManager::Instance()->UserData().FOLLOWING;
    EXPECT_EQ(f.INDEX, 10);
    EXPECT_EQ(f.SCRIPT_INDEX, 6);
    EXPECT_EQ(f.SELECT, std::vector<int>{501});
    UIFade::kDURING = 0.05f;
    Frames(10);
    UIFade::kDURING = 1.5f;
    ASSERT_TRUE(sm->PlayFollowingStory());
    EXPECT_EQ(sm->GetCurrentIndex(), 6);
    EXPECT_EQ(sm->GetState(), ScriptManager::kSTATE::SelectTalk) << "resumed inside the branch";
}
#endif

#ifdef NM_WRITER_GUIDE
#include "ContentChecker.h"
#include "PreparedTree.h"
#include "ScriptLint.h"

#include <filesystem>
#include <fstream>

namespace {

// The example episode of the writer's guide, added to the sample the way the guide says
// (its script saved as Story/EP_08.story, its bad ending's case-file texts and its place's
// caption added to the text table), compiled, checked and handed to the game.
class ScriptManagerGuideTest : public ScriptManagerTest {
protected:
    static std::string GuideExample() {
        std::string guide = FileUtil::ReadText(NM_WRITER_GUIDE).value_or("");
        size_t section = guide.find("## 2. A complete episode");
        size_t open = guide.find("```\n", section);
        size_t close = guide.find("```", open + 4);
        if (section == std::string::npos || open == std::string::npos || close == std::string::npos) return "";
        return guide.substr(open + 4, close - open - 4);
    }
    std::map<std::string, std::string> Content() const override {
        namespace fs = std::filesystem;
        // One tree per test: ctest runs this fixture's tests side by side.
        const fs::path tree = fs::path(::testing::TempDir()) /
                              ("nm_writer_guide_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(tree);
        fs::copy(NM_GAMEDATA_DIR, tree, fs::copy_options::recursive);
        std::ofstream(tree / "Story/EP_08.story", std::ios::binary) << GuideExample();
        const fs::path texts = tree / "Scripts/Korean/STRING_SERVER.json";
        std::string table = FileUtil::ReadText(texts.string()).value_or("");
        table.insert(table.rfind(']'), R"(,{"INDEX": 623305, "STRING": "계단 아래"},)"
                                       R"({"INDEX": 623405, "STRING": "발이 허공을 디뎠다."},)"
                                       R"({"INDEX": 690015, "STRING": "송신탑 계단"})"
                                       "\n");
        std::ofstream(texts, std::ios::binary) << table;

        pack::Diagnostics diag;
        auto prepared = pack::PreparedTree::Prepare(tree.string(), diag);
        if (!prepared) {
            ADD_FAILURE() << diag.Format("");
            return {};
        }
        std::string error;
        auto codes = pack::ReadCodeList(NM_CLIENT_TEXT_CODES, error);
        diag = prepared->Remap(pack::ContentChecker::Check(prepared->Root(), codes.value_or(std::vector<int>{})));
        pack::ScriptLint::Lint(prepared->Scripts(), prepared->Root(), diag);
        // The guide's timed choice has a fatal option on purpose: only its warning may remain.
        for (const auto& p : diag.Problems())
            if (!p.warning) ADD_FAILURE() << diag.Format("");
        std::map<std::string, std::string> files;
        const fs::path scripts = fs::path(prepared->Root()) / "Scripts";
        for (const auto& e : fs::recursive_directory_iterator(scripts))
            if (e.is_regular_file() && e.path().extension() == ".json")
                files["Pre/Scripts/" + fs::relative(e.path(), scripts).generic_string()] = FileUtil::ReadText(e.path().string()).value_or("");
        fs::remove_all(tree);
        return files;
    }
    const SELECT_DATA* Option(int id) const {
        for (const auto& r : sm->GetSelectData())
            if (r.SELECT_INDEX == id) return &r;
        return nullptr;
    }
    // Reads on (a touch on the talk box, or on a cut scene's picture once it has come in) until
    // the episode asks a choice (or `limit` touches).
    void ReadOn() {
        UICutScene* cut = gm->GetObject<UICutScene>();
        if (cut && cut->GetNode()->ActiveInHierarchy()) {
            Frames(30);  // its entrance
            cut->OnBtn();
            Frames(2);
        }
        Tap();
    }
    void TapToChoice(int limit = 60) {
        for (int i = 0; i < limit && sm->GetState() != ScriptManager::kSTATE::Select; ++i) ReadOn();
    }
    void StartEpisode8() {
        // The art the build would make for the new names: the example's cut scene.
        HoldAssets("cutscene", {{"Pre/Textures/CutScene/110.png", story_test::NightStreetPng()}});
        User().NICK = "하나";  // named in the prologue
        User().ROUND.MAIN_INDEX = 8;
        User().FOLLOWING.COMPLETE_STORY = {100, 101, 102, 103, 104, 105, 106, 107};
        ASSERT_TRUE(sm->PlayMainStory());
        Enter();
    }
    void Take(int id) {
        const SELECT_DATA* row = Option(id);
        ASSERT_NE(row, nullptr) << id;
        select->EnableDirection = false;
        sm->AddSelect(row->SELECT_INDEX);
        sm->SelectIndex(row->INDEX_BUTTON, row->DIR_INDEX);
    }
};

}  // namespace

// The round reaches the new episode after episode 7; the timed choice's fatal answer ends it
// with the retry offer.
TEST_F(ScriptManagerGuideTest, TheGuidesExampleEpisodeLeadsToItsBadEnding) {
    ASSERT_FALSE(GuideExample().empty()) << "the guide has no example episode";
    StartEpisode8();
    ASSERT_EQ(sm->GetCurrentDirectionIndex(), 108);
    EXPECT_EQ(sm->GetEpisodeData(1)->BG.BG_IMG, "TOWER_STAIRS");
    EXPECT_EQ(TextManager::Instance()->GetBundleText(sm->GetEpisodeData(1)->BG.BG_CAPTION), "송신탑 계단");
    TapToChoice();
    ASSERT_EQ(sm->GetState(), ScriptManager::kSTATE::Select);
    EXPECT_EQ(select->code, 1081);
    const int question = sm->GetCurrentIndex();
    ASSERT_NE(Option(10811), nullptr);
    EXPECT_EQ(Option(10811)->TIME_LIMIT, 1) << "a timed choice";
    Take(10811);
    EXPECT_EQ(User().FOLLOWING.BAD_INDEX, 406);
    EXPECT_EQ(User().FOLLOWING.BAD_SCRIPT_INDEX, question);
    for (int i = 0; i < 60 && !popup->GetNode()->ActiveSelf(); ++i) ReadOn();
    ASSERT_TRUE(popup->GetNode()->ActiveSelf()) << "line " << sm->GetCurrentIndex();
    const std::string offer = PopupText();
    EXPECT_TRUE(offer == TextManager::Instance()->GetBundleText(51018) || offer == TextManager::Instance()->GetBundleText(51026)) << offer;
}

// The safe answer, its cut scene, then the text choice, to the episode's last line.
TEST_F(ScriptManagerGuideTest, TheGuidesExampleEpisodePlaysToItsEnd) {
    StartEpisode8();
    TapToChoice();
    ASSERT_EQ(sm->GetState(), ScriptManager::kSTATE::Select);
    Take(10812);
    TapToChoice();
    ASSERT_EQ(sm->GetState(), ScriptManager::kSTATE::Select) << "line " << sm->GetCurrentIndex();
    EXPECT_EQ(select->code, 1082);
    EXPECT_EQ(Option(10821)->TIME_LIMIT, 0) << "a text choice";
    Take(10821);
    for (int i = 0; i < 60 && sm->GetCurrentDirectionIndex() == 108 && sm->IsPlay(); ++i) ReadOn();
    const auto& done = User().FOLLOWING.COMPLETE_STORY;
    EXPECT_NE(std::find(done.begin(), done.end(), 108), done.end()) << ::testing::PrintToString(done);
    EXPECT_EQ(User().FOLLOWING.BAD_INDEX, 0);
    const auto& chosen = User().FOLLOWING.SELECT;
    EXPECT_NE(std::find(chosen.begin(), chosen.end(), 10812), chosen.end());
    EXPECT_NE(std::find(chosen.begin(), chosen.end(), 10821), chosen.end());
}
#endif
