#pragma once
#include "data/StoryQueries.h"
#include "engine/Event.h"
#include "shared/FOLLOWING_DATA.h"
#include "story/StoryEndDirector.h"
#include "story/StoryHooks.h"
#include "story/StoryProgress.h"
#include "story/StoryTables.h"
#include "story/VNScriptManager.h"
#include "story/records/BAD_ENDING_DATA.h"
#include "story/records/DIRECTION_SEQ_DATA.h"
#include "story/records/ENDING_SEQ_DATA.h"
#include "story/records/EPISODE_DATA.h"
#include "story/records/SELECT_DATA.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class Camera;
class ZpLayer;

// The story director: decides what is played (a saved position, the round's episode, the
// earned ending), drives the player's hooks and closes every story into the credits, an
// interstitial or the lobby. The tables and their queries are StoryTables', what it writes of
// the progress StoryProgress', the close of a story StoryEnd's and the bad-ending course
// BadEndingFlow's (both through StoryEndDirector).
class ScriptManager : public VNScriptManager<ScriptManager, EPISODE_DATA, SELECT_DATA>, public StoryQueries, public StoryEndDirector {
    NM_TYPE(ScriptManager)
public:
    NM_NESTED_ENUM(kNOTIFY, Pause, Resume, Reset)
    using kTYPE = StoryEndDirector::kTYPE;
    NM_NESTED_ENUM(kNEED_TYPE, None = 0, MainStory = 1, NormalEnding = 2, CutScene = 3, Select = 4)
    using kVIDEO_RESULT = StoryHooks::kVIDEO_RESULT;

    // What the layers above the story plug in (story/StoryHooks.h).
    using Hooks = StoryHooks;
    static Hooks& GetHooks();

    // After sign-in: tables, stage layers and the progress queries.
    void Initialization() override;
    // Signing out: the director goes with the account (NetworkManager's destroyStoryDirector).
    static void DestroyDirector();
    void Notify(const EnumValue& value) override;
    void OnDestroy() override;

    // Each returns true when a story was started (or its content fault was reported).
    bool PlayFollowingStory();
    bool PlayMainStory();
    bool PlayEnding();
    bool PlaySideStory(int _index);
    bool EndingReplay(int _index);
    void PlayDirection(int _index) override;
    // Plays the direction or ending `_index` from its line `_line` (a writer's preview); false
    // when no table row has that index.
    bool PlayPreview(int _index, int _line);
    // Reads the direction, ending, bad-ending and choice tables from the Scripts package again.
    void ReloadTables();
    void PlayGame(bool _linkStory, int _index) override;

    void AddSelect(int _index);
    void SelectIndex(int _moveIndex, int _dirIndex);
    void SelectImgPurchaseAnalytics(int selectCode);
    void SelectImgChoiceAnalytics(int selectCode);
    void SelectNormalPurchaseAnalytics(int selectCode);
    void SelectNormalChoiceAnalytics(int selectCode);
    const std::vector<SCRIPT_LOG_DATA>& GetLog() const { return m_ListOfLog; }

    // Sends the place in the story; during a replay nothing is written or sent (the callback runs at once).
    void SaveFollowingData(std::function<void()> _callback) override;
    void AddCompleteStory(int _index) override;
    void AddBadEnding(int _badIndex, int _scriptIndex);
    void SetNextDirectionIndex(int _dirIndex);
    void Reset();

    // The player's hooks.
    void UpdateApplicationFocus(bool _active) override;
    void CheckFollowingData(const EPISODE_DATA& _srcData, FollowingLine<EPISODE_DATA>& _dstData) override;
    int ChosenLabel(int _selectCode) const override;
    void FinishEpisode(bool _giveUp) override;
    void PlayBGM(const std::string& _fileName) override;
    void PlayEffect(const std::string& _fileName) override;
    void UpdateToNext() override;
    bool OnTouchIgnore() override;
    void OnPlay() override;
    void OnChangedAuto() override;

    void EndStory() override;
    void DisposeUI() override;
    void ShowInterstitialAd(std::function<void()> _continuation);
    // Shows the lobby again, pushing it when it is not on the layer stack.
    static void ShowLobby();

    // Queries of the lobby and the case file.
    bool IsPlay() const { return m_State != kSTATE::None; }
    static bool IsEnding(int _type) { return StoryTables::IsEnding(_type); }
    bool IsPause() const { return m_bPause; }
    // Something lies over the story (a popup, the settings, the shop, the log, any screen not
    // the story's own, a full-screen advertisement): the story does not advance, no choice
    // timer runs, typing and voice wait.
    bool IsCovered() const;
    void Update(float dt) override;
    bool IsReplay() const override { return m_Progress.IsReplay(); }
    kTYPE CurrentType() const override { return m_Type; }
    const std::vector<ENDING_SEQ_DATA>& EndingSeqList() const { return m_Tables.Endings(); }
    const std::vector<BAD_ENDING_DATA>& BadEndingSeqList() const { return m_Tables.BadEndings(); }
    std::vector<DIRECTION_SEQ_DATA> SideStorySeqList() const { return m_Tables.SideStorySeqList(); }
    const BASE_DIRECTION_SEQ_DATA* CurrentDirection() const override { return m_CurrentDirectionSeqData ? &*m_CurrentDirectionSeqData : nullptr; }
    int GetCurrentDirectionIndex() const override { return m_CurrentDirectionSeqData ? m_CurrentDirectionSeqData->INDEX : 0; }
    int GetStoryType(int _index) const { return m_Tables.GetStoryType(_index); }
    int GetMainStoryNum() const { return m_Tables.GetMainStoryNum(); }
    int GetEndingCount() const { return m_Tables.GetEndingCount(); }
    int GetBadEndingCount() const { return m_Tables.GetBadEndingCount(); }
    const ENDING_SEQ_DATA* GetFirstRecordEnding(int _sceneNumber) const { return m_Tables.GetFirstRecordEnding(_sceneNumber); }
    int GetImageSelectCount() const;
    bool IsImageSelect(int _index) const override;
    std::optional<EndingRow> FindEnding(int index) const override;
    std::optional<int> FindBadEndingScene(int badIndex) const override { return m_Tables.FindBadEndingScene(badIndex); }
    bool IsSideStory(int index) const override { return m_Tables.IsSideStory(index); }
    // The choice that led to the bad ending being retried (its SELECT_INDEX), marked when it is
    // offered again; 0 once another choice is made.
    int FatalSelect() const { return m_nFatalSelect; }

    // The ending earned for these types, in order of preference; null when none qualifies.
    const ENDING_SEQ_DATA* FindEndingFor(std::initializer_list<kTYPE> _types) const;
    // The choice layer when Initialization did not make one (tests).
    void SetSelectLayer(UIBaseSelect<SELECT_DATA>* layer) { m_Select = Ref<UIBaseSelect<SELECT_DATA>>(layer); }
    // Tables in place of the Scripts package (tests).
    void SetTables(std::vector<DIRECTION_SEQ_DATA> directions, std::vector<ENDING_SEQ_DATA> endings, std::vector<BAD_ENDING_DATA> badEndings);

    // What the close of a story and the bad-ending course ask (StoryEndDirector).
    Object* AsObject() override { return this; }
    int CurrentLine() const override { return GetCurrentIndex(); }
    const EPISODE_DATA* EpisodeLine(int line) const override { return GetEpisodeData(line); }
    std::vector<int> EpisodeSelectCodes() const override;
    const std::vector<SELECT_DATA>& SelectRows() const override { return GetSelectData(); }
    bool IsFinishing() const override { return m_bFinishing; }
    void SetFinishing(bool finishing) override { m_bFinishing = finishing; }
    void SetFatalSelect(int selectIndex) override { m_nFatalSelect = selectIndex; }
    void ClearReadingLog() override { ClearLogs(); }
    void CloseStage() override;
    void HideStage() override { Hide(); }
    void ForgetDirection() override;

private:

    // Loads the direction's episode and line-text files; false (and nothing changed) when a
    // file is missing or is not a JSON array.
    bool PrepareData(const BASE_DIRECTION_SEQ_DATA& _data);
    // Prepares and plays from the entry popup, or reports the content fault.
    bool PrepareAndPlay(const BASE_DIRECTION_SEQ_DATA& _data, int _index);
    void ShowContentFault();
    void OnChangeTopLayer(ZpLayer* top);
    void ApplyCover(bool covered);
    void SelectAnalytics(const char* kind, int selectCode);
    void ReleaseFocus();

    bool m_bPause = false;
    StoryTables m_Tables;
    StoryProgress m_Progress;
    std::optional<BASE_DIRECTION_SEQ_DATA> m_CurrentDirectionSeqData;
    kTYPE m_Type = kTYPE::None;
    Ref<Camera> m_Camera;
    bool m_bFinishing = false;  // the end of the current story is being handled
    bool m_bCovered = false;    // as last told to the talk box and the voice
    bool m_bFromBeginning = false;  // the story being started plays from its first line
    int m_nFatalSelect = 0;
    std::optional<Event<ZpLayer*>::Id> m_TopLayerSubscription;
    std::optional<Event<bool>::Id> m_FocusSubscription;
};
