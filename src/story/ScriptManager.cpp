/*
 * Plays one story at a time on top of the line player: it picks a direction row, loads that row's
 * episode and text, and starts at the first line, resumes at a saved one or carries straight on
 * from the episode before. PrepareData has to succeed before PlayGame, since it sets the direction
 * and lines that play reads. Choices, finished stories and saved places go through m_Progress,
 * side stories marked apart, and the wrap-up is handed to StoryEnd. While something covers the
 * story, text and voice are paused. Subscriptions made on the way are released in OnDestroy.
 */
#include "story/ScriptManager.h"

#include "core/GameManager.h"
#include "core/SoundManager.h"
#include "core/UIBasePopup.h"
#include "core/UIEntryPopup.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/ui/BoxCollider.h"
#include "engine/ui/Camera.h"
#include "story/ResumeLine.h"
#include "story/StoryCover.h"
#include "story/StoryEnd.h"
#include "story/UIBackground.h"
#include "story/UICharacter.h"
#include "story/UICutScene.h"
#include "story/UIScript.h"
#include "story/UIScriptOption.h"

#include <algorithm>
#include <utility>

NM_REGISTER_COMPONENT(ScriptManager);

namespace {
constexpr const char* kWhere = "ScriptManager";
constexpr int kTEXT_STORY_FILE_FAULT = 40076;  // local text: the story cannot be read
// PrepareData casts the TYPE column straight to kTYPE, while the tables compare it with their own
// constant. If the two numbers drifted apart, side stories would be mistaken for main ones, so the
// build stops instead.
static_assert(static_cast<int>(ScriptManager::kTYPE::SideStory) == StoryTables::kSIDE_STORY);
}  // namespace

ScriptManager::Hooks& ScriptManager::GetHooks() { return StoryHooks::Get(); }

// May run again: the earlier top-layer subscription is removed first, so a layer change is not
// handled twice. The callback goes through a Ref and does nothing once the manager is gone.
void ScriptManager::Initialization() {
    GameManager* gm = GameManager::Instance();
    if (m_TopLayerSubscription) gm->OnChangeTopLayer.Remove(*m_TopLayerSubscription);
    Ref<ScriptManager> self(this);
    m_TopLayerSubscription = gm->OnChangeTopLayer.Add([self](ZpLayer* top) {
        if (ScriptManager* me = self.Get()) me->OnChangeTopLayer(top);
    });
    if (Node* cam = Engine::Get().FindWithTag(EnumName(kTAG::MainCamera))) m_Camera = Ref<Camera>(cam->GetComponent<Camera>());
    ReloadTables();
    OnBackgroundEvent<UIBackground>(Constants::kPREFAB_UI_BACKGROUND, false);
    OnCharacterEvent<UICharacter>(Constants::kPREFAB_UI_CHARACTER, true);
    OnCutScene<UICutScene>(Constants::kPREFAB_UI_CUT_SCENE, false);
    OnTalkEvent<UIScript>(Constants::kPREFAB_UI_SCRIPT, true);
    // The choice layer lives above this folder: made by its class name when it is linked in.
    if (ComponentRegistry::Has("UISelect")) {
        gm->PushTypeName("UISelect", Constants::kPREFAB_UI_SELECT);
        // Only the base class is known here, so the layer is found by name and cast; if the cast
        // fails, m_Select is left as it was.
        if (auto* select = dynamic_cast<UIBaseSelect<SELECT_DATA>*>(gm->FindTypeName("UISelect"))) {
            select->IgnoreEmptyData = true;
            m_Select = Ref<UIBaseSelect<SELECT_DATA>>(select);
        }
    }
    Hide();
    // Hands out a raw pointer to this object, which OnDestroy takes back.
    DataManager::Instance()->SetStoryQueries(this);
}

void ScriptManager::DestroyDirector() {
    if (!HasInstance()) return;
    ScriptManager* me = Instance();
    me->DisposeObject();
    Engine::Get().Destroy(me->GetNode());
}

void ScriptManager::ReloadTables() {
    m_Tables.Load();
    // A SELECT table that cannot be loaded becomes an empty list, so old rows do not outlive a
    // reload.
    SetSelectData(StoryTables::LoadTable<SELECT_DATA>("Scripts", "SELECT").value_or(std::vector<SELECT_DATA>{}));
}

// False means only that no table has the index. Files that cannot be read still give true, because
// the fault popup has then answered the request.
bool ScriptManager::PlayPreview(int _index, int _line) {
    const BASE_DIRECTION_SEQ_DATA* row = m_Tables.FindDirection(_index);
    // An ending row wins over a direction row with the same index.
    if (const ENDING_SEQ_DATA* ending = m_Tables.FindEndingRow(_index)) row = ending;
    if (!row) return false;
    BASE_DIRECTION_SEQ_DATA copy = *row;
    if (!PrepareData(copy)) {
        ShowContentFault();
        return true;
    }
    // A line past the first is a place to resume at, as a saved position is.
    PlayGame(false, _line > 1 ? _line : 0);
    return true;
}

void ScriptManager::SetTables(std::vector<DIRECTION_SEQ_DATA> directions, std::vector<ENDING_SEQ_DATA> endings,
                              std::vector<BAD_ENDING_DATA> badEndings) {
    m_Tables.Set(std::move(directions), std::move(endings), std::move(badEndings));
}

void ScriptManager::OnDestroy() {
    // At shutdown the other singletons may already be gone, so each one is checked before it is
    // used and not created again.
    if (GameManager::HasInstance()) {
        GameManager* gm = GameManager::Instance();
        if (m_TopLayerSubscription) gm->OnChangeTopLayer.Remove(*m_TopLayerSubscription);
        if (m_FocusSubscription) gm->RemoveApplicationFocusEvent(*m_FocusSubscription);
    }
    m_TopLayerSubscription.reset();
    m_FocusSubscription.reset();
    if (DataManager::HasInstance()) DataManager::Instance()->SetStoryQueries(nullptr);
    VNScriptManager::OnDestroy();
}

void ScriptManager::Notify(const EnumValue& value) {
    if (value.name == "Pause") m_bPause = true;
    else if (value.name == "Resume") m_bPause = false;
    else if (value.name == "Reset") Reset();
}

// Loads both files before it changes anything: when either is missing, the current direction, type
// and lines stay as they were and the caller shows the fault.
bool ScriptManager::PrepareData(const BASE_DIRECTION_SEQ_DATA& _data) {
    auto episode = StoryTables::LoadTable<EPISODE_DATA>("Scripts", _data.DIRECTION_FILE);
    auto script = StoryTables::LoadTable<VN_SCRIPT_DATA>("Scripts/Korean", _data.SCRIPT_FILE);
    if (!episode || !script) return false;
    m_CurrentDirectionSeqData = _data;
    m_Type = static_cast<kTYPE>(_data.TYPE);
    SetEpisodeData(std::move(*episode), std::move(*script));
    return true;
}

// Returns true even when the files cannot be read, since the popup then takes over. The Play
// functions built on it return false only when there was nothing to play.
bool ScriptManager::PrepareAndPlay(const BASE_DIRECTION_SEQ_DATA& _data, int _index) {
    if (!PrepareData(_data)) {
        ShowContentFault();
        return true;
    }
    PlayGame(false, _index);
    return true;
}

void ScriptManager::ShowContentFault() {
    UIBasePopup* popup = GameManager::Instance()->GetObject<UIBasePopup>();
    Ref<ScriptManager> self(this);
    // The way back to the lobby. The replay mark is cleared here because EndingReplay sets it
    // before loading and Reset does not clear it; left standing, it would carry over into the next
    // story.
    auto back = [self] {
        if (ScriptManager* me = self.Get()) {
            if (auto& hide = GetHooks().hideBanner) hide();
            me->ReleaseFocus();
            me->m_Progress.EndReplay();
            me->Reset();
        }
    };
    // Without the popup nobody could confirm, so the way back is taken at once.
    if (!popup) {
        back();
        return;
    }
    popup->UpdateUI(kTEXT_STORY_FILE_FAULT, false);
    popup->SetIgnoreBackgroundTouch(true);
    popup->UpdateConfirmButton(Constants::kTEXT_CONFIRM, false, back);
}

// Expects PrepareData to have succeeded. A linked story plays at once with no entry popup;
// otherwise 0 shows the entry popup and starts when it calls back, and another number resumes at
// that line.
void ScriptManager::PlayGame(bool _linkStory, int _index) {
    m_bPause = false;
    m_bFinishing = false;
    // Read once by OnPlay to report a story start. PlayGame(false, 0) sets it; PlayGame(false, 12)
    // and PlayGame(true, 0) clear it.
    m_bFromBeginning = !_linkStory && _index == 0;
    SoundManager::Instance()->StopBGM(true);
    if (_linkStory) {
        Play();
        return;
    }
    GameManager* gm = GameManager::Instance();
    if (_index != 0) {
        PlayFollowing(_index);
    } else {
        Ref<ScriptManager> self(this);
        gm->Push<UIEntryPopup>(Constants::kPREFAB_UI_ENTRY_POPUP, [self] {
            if (ScriptManager* me = self.Get()) me->Play();
        });
        if (UIEntryPopup* entry = gm->GetObject<UIEntryPopup>(); entry && m_CurrentDirectionSeqData)
            entry->UpdateUI(*m_CurrentDirectionSeqData);
    }
    // The option bar may still be up from the story before; pushing only when it is absent avoids
    // a second one.
    if (!gm->HasKey<UIScriptOption>()) gm->Push<UIScriptOption>(Constants::kPREFAB_UI_SCRIPT_OPTION);
    Notify(EnumValue(kNOTIFY::Resume));
}

// A saved INDEX of 0 means there is no place to go back to, and the caller may start something
// else. A saved direction the tables no longer hold counts as handled: it is logged and the player
// sees the fault popup.
bool ScriptManager::PlayFollowingStory() {
    const FOLLOWING_DATA& f = DataManager::Instance()->UserData().FOLLOWING;
    if (f.INDEX == 0) return false;
    const BASE_DIRECTION_SEQ_DATA* row = m_Tables.FindSaved(f);
    if (!row) {
        Log::Error(kWhere, "saved direction " + std::to_string(f.INDEX) + " is not in the tables");
        ShowContentFault();
        return true;
    }
    BASE_DIRECTION_SEQ_DATA copy = *row;
    return PrepareAndPlay(copy, f.SCRIPT_INDEX);
}

bool ScriptManager::PlayMainStory() {
    const DIRECTION_SEQ_DATA* chosen = m_Tables.MainStoryFor(DataManager::Instance()->UserData().ROUND.MAIN_INDEX);
    if (!chosen) return false;
    BASE_DIRECTION_SEQ_DATA copy = *chosen;
    return PrepareAndPlay(copy, 0);
}

// The order of the list is the priority: the first type with an earned ending wins, and null means
// none of them is earned.
const ENDING_SEQ_DATA* ScriptManager::FindEndingFor(std::initializer_list<kTYPE> _types) const {
    for (kTYPE type : _types)
        if (const ENDING_SEQ_DATA* e = m_Tables.EarnedEnding(static_cast<int>(type))) return e;
    return nullptr;
}

// Tries happy, then normal, then bad. The hidden ending is only ever an offer beside the happy
// one, made through the selector.
bool ScriptManager::PlayEnding() {
    const ENDING_SEQ_DATA* d = FindEndingFor({kTYPE::HappyEnding, kTYPE::NormalEnding, kTYPE::BadEnding});
    if (!d) return false;
    ENDING_SEQ_DATA ending = *d;
    DataManager* dm = DataManager::Instance();
    // Both a happy and a normal ending must have been completed before. With counts of 1 and 0 the
    // happy ending simply plays.
    if (ending.TYPE == static_cast<int>(kTYPE::HappyEnding) && dm->GetCompleteEndingCount(DataManager::kTYPE_HAPPY_ENDING) > 0 &&
        dm->GetCompleteEndingCount(DataManager::kTYPE_NORMAL_ENDING) > 0) {
        // If the hidden ending is not earned or no selector is installed, control falls through to
        // the plain ending below.
        if (const ENDING_SEQ_DATA* hidden = FindEndingFor({kTYPE::HiddenEnding}); hidden && GetHooks().showEndingSelector) {
            // The callbacks hold copies of both rows, as the answer comes later and must not
            // depend on pointers into the tables.
            ENDING_SEQ_DATA trueEnding = *hidden;
            Ref<ScriptManager> self(this);
            GetHooks().showEndingSelector(
                [self, trueEnding] {
                    if (ScriptManager* me = self.Get()) me->PrepareAndPlay(trueEnding, 0);
                },
                [self, ending] {
                    if (ScriptManager* me = self.Get()) me->PrepareAndPlay(ending, 0);
                });
            return true;
        }
    }
    return PrepareAndPlay(ending, 0);
}

bool ScriptManager::PlaySideStory(int _index) {
    const DIRECTION_SEQ_DATA* row = m_Tables.FindDirection(_index);
    if (!row) return false;
    BASE_DIRECTION_SEQ_DATA copy = *row;
    if (!PrepareData(copy)) {
        ShowContentFault();
        return true;
    }
    // A position saved for another side story is not a place in this one.
    const FOLLOWING_DATA& side = DataManager::Instance()->UserData().SIDE_FOLLOWING;
    int saved = side.INDEX == _index ? side.SCRIPT_INDEX : 0;
    if (saved != 0) {
        m_bPause = false;
        m_bFromBeginning = false;
        PlayFollowing(saved);
        GameManager* gm = GameManager::Instance();
        if (!gm->HasKey<UIScriptOption>()) gm->Push<UIScriptOption>(Constants::kPREFAB_UI_SCRIPT_OPTION);
        Notify(EnumValue(kNOTIFY::Resume));
    } else {
        PlayGame(false, 0);
    }
    return true;
}

bool ScriptManager::EndingReplay(int _index) {
    const ENDING_SEQ_DATA* e = m_Tables.FindEndingRow(_index);
    if (!e) return false;
    // Set before play starts, so that the run counts as a replay from its first line, and after
    // the row check, so an unknown index leaves no mark behind.
    m_Progress.BeginReplay();
    BASE_DIRECTION_SEQ_DATA copy = *e;
    return PrepareAndPlay(copy, 0);
}

// Carries on from one episode into the next without returning to the lobby.
void ScriptManager::PlayDirection(int _index) {
    DataManager::Instance()->MutableUserData().FOLLOWING.NEXT_DIR_INDEX = 0;
    // Has to come before PrepareData, which replaces the current direction and type: the episode
    // being left is the one completed, not the one that follows.
    AddCompleteStory(GetCurrentDirectionIndex());
    if (const DIRECTION_SEQ_DATA* d = m_Tables.FindDirection(_index)) {
        BASE_DIRECTION_SEQ_DATA copy = *d;
        if (PrepareData(copy)) {
            PlayGame(true, 0);
            return;
        }
    }
    Log::Error(kWhere, "direction " + std::to_string(_index) + " to follow cannot be played");
    ShowContentFault();
}

void ScriptManager::AddSelect(int _index) {
    m_nFatalSelect = 0;
    m_Progress.AddSelect(_index, m_Type == kTYPE::SideStory);
}

void ScriptManager::SelectIndex(int _moveIndex, int _dirIndex) {
    const EPISODE_DATA* label = GetEpisodeData(_moveIndex);
    const EPISODE_DATA* first = GetEpisodeData(_moveIndex + 1);
    // Done before the move, while m_nIndex is still the line of the choice. That line is stored
    // with the bad ending.
    if (first && first->BAD_INDEX != 0) AddBadEnding(first->BAD_INDEX, m_nIndex);
    AddLog(label ? label->CHARACTER.CHAR_CODE : 0, GetScript(_moveIndex));
    SetNextDirectionIndex(_dirIndex);
    m_State = kSTATE::SelectTalk;
    if (!MoveToNext(_moveIndex + 1, label ? label->SCRIPT_TYPE : 0)) FinishEpisode(false);
}

// The argument is reported as it is: the choice layer passes the taken row's SELECT_INDEX, which
// tells the rows of one group apart.
void ScriptManager::SelectAnalytics(const char* kind, int selectCode) {
    if (auto& report = GetHooks().selectAnalytics) report(kind, GetCurrentDirectionIndex(), m_nIndex, selectCode);
}
void ScriptManager::SelectImgPurchaseAnalytics(int selectCode) { SelectAnalytics("SelectImgPurchase", selectCode); }
void ScriptManager::SelectImgChoiceAnalytics(int selectCode) { SelectAnalytics("SelectImgChoice", selectCode); }
void ScriptManager::SelectNormalPurchaseAnalytics(int selectCode) { SelectAnalytics("SelectNormalPurchase", selectCode); }
void ScriptManager::SelectNormalChoiceAnalytics(int selectCode) { SelectAnalytics("SelectNormalChoice", selectCode); }

void ScriptManager::SaveFollowingData(std::function<void()> _callback) {
    m_Progress.Save(CurrentDirection(), m_nIndex, m_Type == kTYPE::SideStory, std::move(_callback));
}

void ScriptManager::AddCompleteStory(int _index) { m_Progress.AddCompleteStory(_index, m_Type == kTYPE::SideStory); }
void ScriptManager::AddBadEnding(int _badIndex, int _scriptIndex) { m_Progress.AddBadEnding(_badIndex, _scriptIndex); }
void ScriptManager::SetNextDirectionIndex(int _dirIndex) { m_Progress.SetNextDirectionIndex(_dirIndex); }

// Leaves the story for the lobby without going through StoryEnd::Finish or the story-end report.
// Used by the fault popup and the Reset notification.
void ScriptManager::Reset() {
    m_bFinishing = false;
    Hide();
    m_CurrentDirectionSeqData.reset();
    DisposeState();
    GameManager::Instance()->Pop<UIScriptOption>();
    ShowLobby();
}

void ScriptManager::ShowLobby() { StoryEnd::ShowLobby(); }

// ---- the player's hooks ----

void ScriptManager::UpdateToNext() { SoundManager::Instance()->PauseVoice(); }

// An empty name lets the current music play on, and the name "1" is a command to stop it.
void ScriptManager::PlayBGM(const std::string& _fileName) {
    if (_fileName.empty()) return;
    if (_fileName == "1") SoundManager::Instance()->StopBGM(true);
    else SoundManager::Instance()->PlayBGM(kBUNDLE::BGM, _fileName);
}

void ScriptManager::PlayEffect(const std::string& _fileName) {
    if (_fileName.empty()) return;
    // One effect at a time: a new one cuts off the last, while a line without an effect lets it
    // ring out.
    SoundManager::Instance()->StopEffect();
    SoundManager::Instance()->PlayEffect(kBUNDLE::Effect, _fileName);
}

// True means the input must not advance the story. In an auto mode the hit test below is skipped,
// so a pointer resting on a button does not hold the story up.
bool ScriptManager::OnTouchIgnore() {
    if (m_bPause || IsCovered()) return true;
    if (m_Auto != kAUTO::None) return false;
    const InputFrame& in = Engine::Get().Input();
    // The advance key is no touch: a button under a pointer left resting there must not swallow it.
    if (!in.pointerDown) return false;
    // The fallback below, a hit test in world space, serves when Initialization found no camera
    // tagged as the main one.
    if (Camera* cam = m_Camera.Get()) return cam->RaycastNode(in.pointerPosition) != nullptr;
    return BoxCollider::Raycast(Engine::Get().ScreenToWorld(in.pointerPosition)) != nullptr;
}

void ScriptManager::OnPlay() {
    // A story starting from its first line: not a resume or a retry, not a direction that
    // carries on the episode before it, and not a side story.
    if (std::exchange(m_bFromBeginning, false) && m_Type != kTYPE::SideStory && DataManager::Instance()->UserData().FOLLOWING.INDEX == 0)
        if (auto& start = GetHooks().storyStart) start(GetCurrentDirectionIndex());
    // OnPlay runs again for later stories, so the old focus subscription goes first; otherwise one
    // loss of focus would save several times.
    ReleaseFocus();
    Ref<ScriptManager> self(this);
    m_FocusSubscription = GameManager::Instance()->AddApplicationFocusEvent([self](bool active) {
        if (ScriptManager* me = self.Get()) me->UpdateApplicationFocus(active);
    });
    if (!DataManager::Instance()->HasItem(Constants::kITEM_REMOVE_AD, 1, false))
        if (auto& banner = GetHooks().showBanner) banner();
}

// Can be called repeatedly: once the subscription is reset, further calls do nothing.
void ScriptManager::ReleaseFocus() {
    if (m_FocusSubscription) GameManager::Instance()->RemoveApplicationFocusEvent(*m_FocusSubscription);
    m_FocusSubscription.reset();
}

void ScriptManager::OnChangedAuto() {
    GameManager* gm = GameManager::Instance();
    gm->Notify<UIScriptOption>(UIScriptOption::kNOTIFY::Refresh);
    // Only FastAuto speeds up the text; plain Auto runs at the same speed as None.
    gm->Notify<UIScript>(m_Auto == kAUTO::FastAuto ? UIScript::kNOTIFY::FastSpeed : UIScript::kNOTIFY::NormalSpeed);
}

// Losing focus may be the last chance to save, so the place is stored then. A replay must not
// overwrite the reader's real place, and with no story running there is none.
void ScriptManager::UpdateApplicationFocus(bool _active) {
    if (!_active && !IsReplay() && m_State != kSTATE::None) SaveFollowingData(nullptr);
}

// Besides rebuilding the stage, this refills the reading log with the lines passed over, leaving
// out the one at m_nIndex.
void ScriptManager::CheckFollowingData(const EPISODE_DATA& _srcData, FollowingLine<EPISODE_DATA>& _dstData) {
    ResumeLine::Fold(_srcData, _dstData);
    if (_srcData.INDEX != m_nIndex) AddLog(_srcData.CHARACTER.CHAR_CODE, GetScript(_srcData.INDEX));
}

// Searches the saved answers from the newest back, so a group answered twice gives its latest
// answer. With 3, 9, 5 saved and a group made of rows 3 and 9, 5 matches nothing and 9 gives its
// INDEX_BUTTON. The result is 0 if the group has no saved answer.
int ScriptManager::ChosenLabel(int _selectCode) const {
    const USER_DATA& u = DataManager::Instance()->UserData();
    const std::vector<int>& saved = (m_Type == kTYPE::SideStory ? u.SIDE_FOLLOWING : u.FOLLOWING).SELECT;
    for (auto it = saved.rbegin(); it != saved.rend(); ++it)
        for (const auto& row : m_ListOfSelectData)
            if (row.SELECT_CODE == _selectCode && row.SELECT_INDEX == *it) return row.INDEX_BUTTON;
    return 0;
}

// ---- the end of a story ----

void ScriptManager::FinishEpisode(bool _giveUp) { StoryEnd::Finish(*this, _giveUp); }

void ScriptManager::EndStory() {
    // Reported before the UI is disposed of, while the current direction still names the story
    // that ended.
    if (auto& end = GetHooks().storyEnd) end(GetCurrentDirectionIndex());
    DisposeUI();
}

void ScriptManager::DisposeUI() { StoryEnd::Dispose(*this); }

// A code of 0 marks a line without a choice group. A code carried by several lines is listed once
// for each of them.
std::vector<int> ScriptManager::EpisodeSelectCodes() const {
    std::vector<int> codes;
    for (const auto& line : m_DicOfEpisodeData)
        if (line.SELECT_CODE != 0) codes.push_back(line.SELECT_CODE);
    return codes;
}

// Dropping the direction and the replay mark is a separate step, left to ForgetDirection.
void ScriptManager::CloseStage() {
    DisposeState();
    ReleaseFocus();
}

void ScriptManager::ForgetDirection() {
    m_CurrentDirectionSeqData.reset();
    m_Progress.EndReplay();
}

void ScriptManager::ShowInterstitialAd(std::function<void()> _continuation) { StoryEnd::ShowInterstitialAd(std::move(_continuation)); }

// ---- queries ----

bool ScriptManager::IsCovered() const {
    // With no advertisement hook installed, only StoryCover's own checks decide.
    auto& ad = GetHooks().fullScreenAdShowing;
    return StoryCover::IsCovered(ad && ad());
}

// The layer passed in is not looked at; the cover is worked out afresh from the whole state. With
// no story running there is nothing to pause.
void ScriptManager::OnChangeTopLayer(ZpLayer*) {
    if (m_State == kSTATE::None) return;
    ApplyCover(IsCovered());
}

void ScriptManager::ApplyCover(bool covered) {
    // Remembered so that Update can tell a change from a state already applied and does not notify
    // on every frame.
    m_bCovered = covered;
    GameManager::Instance()->Notify<UIScript>(covered ? UIScript::kNOTIFY::Pause : UIScript::kNOTIFY::Resume);
    if (covered) SoundManager::Instance()->PauseVoice();
    else SoundManager::Instance()->ResumeVoice();
}

void ScriptManager::Update(float dt) {
    // An advertisement page is no layer: its coming and going is seen here.
    if (m_State != kSTATE::None && IsCovered() != m_bCovered) ApplyCover(!m_bCovered);
    // The player's own step comes after the cover check, so a page that has just appeared pauses
    // the text before this frame advances it.
    VNScriptManager::Update(dt);
}

// Counts over the whole list of loaded choice rows, not over a single group.
int ScriptManager::GetImageSelectCount() const {
    int n = 0;
    for (const auto& s : m_ListOfSelectData) n += s.IMAGE.empty() ? 0 : 1;
    return n;
}

bool ScriptManager::IsImageSelect(int _index) const {
    for (const auto& s : m_ListOfSelectData)
        if (s.SELECT_INDEX == _index && !s.IMAGE.empty()) return true;
    return false;
}

// Copies out the two fields callers need, so they hold no pointer into the tables.
std::optional<StoryQueries::EndingRow> ScriptManager::FindEnding(int index) const {
    if (const ENDING_SEQ_DATA* e = m_Tables.FindEndingRow(index)) return EndingRow{e->TYPE, e->SCEN_NUMBER};
    return std::nullopt;
}
