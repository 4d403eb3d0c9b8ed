#include "story/ScriptManager.h"

#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/SoundManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "core/UIEntryPopup.h"
#include "core/UIFade.h"
#include "core/UIToast.h"
#include "core/UtilManager.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/meta/RecordJson.h"
#include "engine/ui/BoxCollider.h"
#include "engine/ui/Camera.h"
#include "net/DownloadManager.h"
#include "net/NetworkManager.h"
#include "story/UIBackground.h"
#include "story/UIBadEndCard.h"
#include "story/UICharacter.h"
#include "story/UICutScene.h"
#include "story/UIScript.h"
#include "story/UIScriptLog.h"
#include "story/UIScriptOption.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>

NM_REGISTER_COMPONENT(ScriptManager);

namespace {
constexpr const char* kWhere = "ScriptManager";
constexpr int kTEXT_STORY_FILE_FAULT = 40076;  // local text: the story cannot be read
constexpr int kTEXT_BAD_ENDING = 51018, kTEXT_BAD_ENDING_NO_AD = 51026, kTEXT_BAD_ENDING_RETRY = 51027,
              kTEXT_VIDEO_NOT_LOADED = 51022;

// A table of the Scripts package; nullopt when the file is missing or is not a JSON array.
template <class T>
std::optional<std::vector<T>> LoadTable(const std::string& folder, const std::string& file) {
    std::string path = folder + "/" + file + ".json";
    auto text = UtilManager::Instance()->LoadBundleText(kBUNDLE::Scripts, path);
    if (!text) {
        Log::Error(kWhere, "missing story file " + path);
        return std::nullopt;
    }
    Json j = Json::parse(text->begin(), text->end(), nullptr, false);
    if (j.is_discarded() || !j.is_array()) {
        Log::Error(kWhere, "story file " + path + " is not a JSON array");
        return std::nullopt;
    }
    std::vector<T> list;
    nm_json::ReadJson(j, list);
    return list;
}

template <class T>
std::vector<T> LoadTableOrEmpty(const std::string& folder, const std::string& file) {
    return LoadTable<T>(folder, file).value_or(std::vector<T>{});
}

bool IsEndingType(int type) { return ScriptManager::IsEnding(type); }
// Side stories share the direction table but are played only from their own screen.
bool IsSideStoryRow(const DIRECTION_SEQ_DATA& d) { return d.TYPE == static_cast<int>(ScriptManager::kTYPE::SideStory); }
}  // namespace

ScriptManager::Hooks& ScriptManager::GetHooks() {
    static Hooks hooks;
    return hooks;
}

void ScriptManager::Initialization() {
    GameManager* gm = GameManager::Instance();
    if (m_TopLayerSubscription) gm->OnChangeTopLayer.Remove(*m_TopLayerSubscription);
    Ref<ScriptManager> self(this);
    m_TopLayerSubscription = gm->OnChangeTopLayer.Add([self](ZpLayer* top) {
        if (ScriptManager* me = self.Get()) me->OnChangeTopLayer(top);
    });
    if (Node* cam = Engine::Get().FindWithTag(EnumName(kTAG::MainCamera))) m_Camera = Ref<Camera>(cam->GetComponent<Camera>());
    m_ListOfDirectionSeq = LoadTableOrEmpty<DIRECTION_SEQ_DATA>("Scripts", "DIRECTION_SEQ");
    m_ListOfEndingSeq = LoadTableOrEmpty<ENDING_SEQ_DATA>("Scripts", "ENDING_SEQ");
    m_ListOfBadEnding = LoadTableOrEmpty<BAD_ENDING_DATA>("Scripts", "BAD_ENDING");
    SetSelectData(LoadTableOrEmpty<SELECT_DATA>("Scripts", "SELECT"));
    OnBackgroundEvent<UIBackground>(Constants::kPREFAB_UI_BACKGROUND, false);
    OnCharacterEvent<UICharacter>(Constants::kPREFAB_UI_CHARACTER, true);
    OnCutScene<UICutScene>(Constants::kPREFAB_UI_CUT_SCENE, false);
    OnTalkEvent<UIScript>(Constants::kPREFAB_UI_SCRIPT, true);
    // The choice layer lives above this folder: made by its class name when it is linked in.
    if (ComponentRegistry::Has("UISelect")) {
        gm->PushTypeName("UISelect", Constants::kPREFAB_UI_SELECT);
        if (auto* select = dynamic_cast<UIBaseSelect<SELECT_DATA>*>(gm->FindTypeName("UISelect"))) {
            select->IgnoreEmptyData = true;
            m_Select = Ref<UIBaseSelect<SELECT_DATA>>(select);
        }
    }
    Hide();
    DataManager::Instance()->SetStoryQueries(this);
    NetworkManager::Hooks& net = NetworkManager::GetHooks();
    net.storyType = [] { return HasInstance() ? static_cast<int>(Instance()->m_Type) : 0; };
    net.badEndingCount = [] { return HasInstance() ? Instance()->GetBadEndingCount() : 0; };
    net.destroyStoryDirector = [] {
        if (!HasInstance()) return;
        ScriptManager* me = Instance();
        me->DisposeObject();
        Engine::Get().Destroy(me->GetNode());
    };
}

void ScriptManager::SetTables(std::vector<DIRECTION_SEQ_DATA> directions, std::vector<ENDING_SEQ_DATA> endings,
                              std::vector<BAD_ENDING_DATA> badEndings) {
    m_ListOfDirectionSeq = std::move(directions);
    m_ListOfEndingSeq = std::move(endings);
    m_ListOfBadEnding = std::move(badEndings);
}

void ScriptManager::OnDestroy() {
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

FOLLOWING_DATA& ScriptManager::StoryRecord() {
    // A replay is a rerun of an ending already had: what it records stays in its own scratch
    // record, so the place in the story and the round are untouched.
    if (m_bReplay) return m_ReplayRecord;
    USER_DATA& u = DataManager::Instance()->MutableUserData();
    return m_Type == kTYPE::SideStory ? u.SIDE_FOLLOWING : u.FOLLOWING;
}

bool ScriptManager::PrepareData(const BASE_DIRECTION_SEQ_DATA& _data) {
    auto episode = LoadTable<EPISODE_DATA>("Scripts", _data.DIRECTION_FILE);
    auto script = LoadTable<VN_SCRIPT_DATA>("Scripts/Korean", _data.SCRIPT_FILE);
    if (!episode || !script) return false;
    m_CurrentDirectionSeqData = _data;
    m_Type = static_cast<kTYPE>(_data.TYPE);
    SetEpisodeData(std::move(*episode), std::move(*script));
    return true;
}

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
    auto back = [self] {
        if (ScriptManager* me = self.Get()) {
            if (auto& hide = GetHooks().hideBanner) hide();
            me->ReleaseFocus();
            me->m_bReplay = false;
            me->Reset();
        }
    };
    if (!popup) {
        back();
        return;
    }
    popup->UpdateUI(kTEXT_STORY_FILE_FAULT, false);
    popup->SetIgnoreBackgroundTouch(true);
    popup->UpdateConfirmButton(Constants::kTEXT_CONFIRM, false, back);
}

void ScriptManager::PlayGame(bool _linkStory, int _index) {
    m_bPause = false;
    m_bFinishing = false;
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
    if (!gm->HasKey<UIScriptOption>()) gm->Push<UIScriptOption>(Constants::kPREFAB_UI_SCRIPT_OPTION);
    Notify(EnumValue(kNOTIFY::Resume));
}

bool ScriptManager::PlayFollowingStory() {
    const FOLLOWING_DATA& f = DataManager::Instance()->UserData().FOLLOWING;
    if (f.INDEX == 0) return false;
    const BASE_DIRECTION_SEQ_DATA* row = nullptr;
    if (IsEndingType(f.TYPE)) {
        for (const auto& e : m_ListOfEndingSeq)
            if (e.INDEX == f.INDEX) {
                row = &e;
                break;
            }
    } else {
        for (const auto& d : m_ListOfDirectionSeq)
            if (d.INDEX == f.INDEX) {
                row = &d;
                break;
            }
    }
    if (!row) {
        Log::Error(kWhere, "saved direction " + std::to_string(f.INDEX) + " is not in the tables");
        ShowContentFault();
        return true;
    }
    BASE_DIRECTION_SEQ_DATA copy = *row;
    return PrepareAndPlay(copy, f.SCRIPT_INDEX);
}

bool ScriptManager::PlayMainStory() {
    DataManager* dm = DataManager::Instance();
    int mainIndex = dm->UserData().ROUND.MAIN_INDEX;
    const DIRECTION_SEQ_DATA* chosen = nullptr;
    for (const auto& d : m_ListOfDirectionSeq) {
        if (d.SCEN_NUMBER != mainIndex || IsSideStoryRow(d)) continue;
        if (d.NEED_TYPE == static_cast<int>(kNEED_TYPE::None)) {
            if (!chosen) chosen = &d;
            continue;
        }
        bool holds = false;
        switch (d.NEED_TYPE) {
            case 1:
            case 2: holds = dm->HasRoundCompleteStory(d.NEED_INDEX); break;
            case 3: holds = dm->HasRoundCutScene(d.NEED_INDEX); break;
            case 4: holds = dm->HasRoundSelect(d.NEED_INDEX); break;
            default: break;
        }
        if (holds) chosen = &d;
    }
    if (!chosen) return false;
    BASE_DIRECTION_SEQ_DATA copy = *chosen;
    return PrepareAndPlay(copy, 0);
}

const ENDING_SEQ_DATA* ScriptManager::FindEndingFor(std::initializer_list<kTYPE> _types) const {
    DataManager* dm = DataManager::Instance();
    for (kTYPE type : _types) {
        const ENDING_SEQ_DATA* best = nullptr;
        for (const auto& e : m_ListOfEndingSeq) {
            if (e.TYPE != static_cast<int>(type) || !dm->HasRoundCompleteStory(e.RESULT_INDEX)) continue;
            bool all = true;
            for (const auto& need : e.NEED_INDEX) all = all && dm->HasRoundSelect(need.INDEX);
            if (all && (!best || e.NEED_INDEX.size() > best->NEED_INDEX.size())) best = &e;
        }
        if (best) return best;
    }
    return nullptr;
}

bool ScriptManager::PlayEnding() {
    const ENDING_SEQ_DATA* d = FindEndingFor({kTYPE::HappyEnding, kTYPE::NormalEnding, kTYPE::BadEnding});
    if (!d) return false;
    ENDING_SEQ_DATA ending = *d;
    DataManager* dm = DataManager::Instance();
    if (ending.TYPE == static_cast<int>(kTYPE::HappyEnding) && dm->GetCompleteEndingCount(DataManager::kTYPE_HAPPY_ENDING) > 0 &&
        dm->GetCompleteEndingCount(DataManager::kTYPE_NORMAL_ENDING) > 0) {
        if (const ENDING_SEQ_DATA* hidden = FindEndingFor({kTYPE::HiddenEnding}); hidden && GetHooks().showEndingSelector) {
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
    const DIRECTION_SEQ_DATA* row = nullptr;
    for (const auto& d : m_ListOfDirectionSeq)
        if (d.INDEX == _index) {
            row = &d;
            break;
        }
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
    for (const auto& e : m_ListOfEndingSeq)
        if (e.INDEX == _index) {
            m_bReplay = true;
            m_ReplayRecord = FOLLOWING_DATA{};
            BASE_DIRECTION_SEQ_DATA copy = e;
            return PrepareAndPlay(copy, 0);
        }
    return false;
}

void ScriptManager::PlayDirection(int _index) {
    DataManager::Instance()->MutableUserData().FOLLOWING.NEXT_DIR_INDEX = 0;
    AddCompleteStory(GetCurrentDirectionIndex());
    for (const auto& d : m_ListOfDirectionSeq)
        if (d.INDEX == _index) {
            BASE_DIRECTION_SEQ_DATA copy = d;
            if (!PrepareData(copy)) break;
            PlayGame(true, 0);
            return;
        }
    Log::Error(kWhere, "direction " + std::to_string(_index) + " to follow cannot be played");
    ShowContentFault();
}

void ScriptManager::AddSelect(int _index) {
    m_nFatalSelect = 0;
    StoryRecord().SELECT.push_back(_index);
}

void ScriptManager::SelectIndex(int _moveIndex, int _dirIndex) {
    const EPISODE_DATA* label = GetEpisodeData(_moveIndex);
    const EPISODE_DATA* first = GetEpisodeData(_moveIndex + 1);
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
    // A replay has no place of its own to keep, and the player's saved place is another story.
    if (m_bReplay) {
        if (_callback) _callback();
        return;
    }
    FOLLOWING_DATA& rec = StoryRecord();
    if (m_CurrentDirectionSeqData) {
        rec.INDEX = m_CurrentDirectionSeqData->INDEX;
        rec.TYPE = m_CurrentDirectionSeqData->TYPE;
    }
    rec.SCRIPT_INDEX = m_nIndex;
    NetworkManager::Instance()->ReqSaveStoryData(rec, std::move(_callback));
}

void ScriptManager::AddCompleteStory(int _index) {
    auto& list = StoryRecord().COMPLETE_STORY;
    if (std::find(list.begin(), list.end(), _index) == list.end()) list.push_back(_index);
}

void ScriptManager::AddBadEnding(int _badIndex, int _scriptIndex) {
    if (m_bReplay) return;
    FOLLOWING_DATA& f = DataManager::Instance()->MutableUserData().FOLLOWING;
    f.BAD_INDEX = _badIndex;
    f.BAD_SCRIPT_INDEX = _scriptIndex;
}

void ScriptManager::SetNextDirectionIndex(int _dirIndex) {
    if (_dirIndex != 0 && !m_bReplay) DataManager::Instance()->MutableUserData().FOLLOWING.NEXT_DIR_INDEX = _dirIndex;
}

void ScriptManager::Reset() {
    m_bFinishing = false;
    Hide();
    m_CurrentDirectionSeqData.reset();
    DisposeState();
    GameManager::Instance()->Pop<UIScriptOption>();
    ShowLobby();
}

void ScriptManager::ShowLobby() {
    GameManager* gm = GameManager::Instance();
    if (ZpObject* lobby = gm->FindTypeName("UILobby")) lobby->Show();
    else if (ComponentRegistry::Has("UILobby")) gm->PushTypeName("UILobby", Constants::kPREFAB_UI_LOBBY);
}

// ---- the player's hooks ----

void ScriptManager::UpdateToNext() { SoundManager::Instance()->PauseVoice(); }

void ScriptManager::PlayBGM(const std::string& _fileName) {
    if (_fileName.empty()) return;
    if (_fileName == "1") SoundManager::Instance()->StopBGM(true);
    else SoundManager::Instance()->PlayBGM(kBUNDLE::BGM, _fileName);
}

void ScriptManager::PlayEffect(const std::string& _fileName) {
    if (_fileName.empty()) return;
    SoundManager::Instance()->StopEffect();
    SoundManager::Instance()->PlayEffect(kBUNDLE::Effect, _fileName);
}

bool ScriptManager::OnTouchIgnore() {
    if (m_bPause || IsCovered()) return true;
    if (m_Auto != kAUTO::None) return false;
    const InputFrame& in = Engine::Get().Input();
    if (Camera* cam = m_Camera.Get()) return cam->RaycastNode(in.pointerPosition) != nullptr;
    return BoxCollider::Raycast(Engine::Get().ScreenToWorld(in.pointerPosition)) != nullptr;
}

void ScriptManager::OnPlay() {
    // A story starting from its first line: not a resume or a retry, not a direction that
    // carries on the episode before it, and not a side story.
    if (std::exchange(m_bFromBeginning, false) && m_Type != kTYPE::SideStory && DataManager::Instance()->UserData().FOLLOWING.INDEX == 0)
        if (auto& start = GetHooks().storyStart) start(GetCurrentDirectionIndex());
    ReleaseFocus();
    Ref<ScriptManager> self(this);
    m_FocusSubscription = GameManager::Instance()->AddApplicationFocusEvent([self](bool active) {
        if (ScriptManager* me = self.Get()) me->UpdateApplicationFocus(active);
    });
    if (!DataManager::Instance()->HasItem(Constants::kITEM_REMOVE_AD, 1, false))
        if (auto& banner = GetHooks().showBanner) banner();
}

void ScriptManager::ReleaseFocus() {
    if (m_FocusSubscription) GameManager::Instance()->RemoveApplicationFocusEvent(*m_FocusSubscription);
    m_FocusSubscription.reset();
}

void ScriptManager::OnChangedAuto() {
    GameManager* gm = GameManager::Instance();
    gm->Notify<UIScriptOption>(UIScriptOption::kNOTIFY::Refresh);
    gm->Notify<UIScript>(m_Auto == kAUTO::FastAuto ? UIScript::kNOTIFY::FastSpeed : UIScript::kNOTIFY::NormalSpeed);
}

void ScriptManager::UpdateApplicationFocus(bool _active) {
    if (!_active && !m_bReplay && m_State != kSTATE::None) SaveFollowingData(nullptr);
}

void ScriptManager::CheckFollowingData(const EPISODE_DATA& _srcData, FollowingLine<EPISODE_DATA>& _dstData) {
    EPISODE_DATA& acc = _dstData.line;
    if (!_dstData.hasCutScene) {
        acc.CUT_SCENE = VN_CUTSCENE_DATA{};
        _dstData.hasCutScene = true;
    }
    if (!_srcData.BGM.empty()) acc.BGM = _srcData.BGM;
    if (!_srcData.BG.BG_IMG.empty()) {
        acc.BG = _srcData.BG;
        _dstData.hasBG = true;
    }
    // As the cut-scene layer plays it: a line without a cut scene takes down one marked for
    // removal and keeps any other; a line with one shows its picture (a new one replaces the
    // standing one) at its place, with its own removal mark.
    const VN_CUTSCENE_DATA& cut = _srcData.CUT_SCENE;
    if (cut.IsEmpty()) {
        if (acc.CUT_SCENE.CUT_CHECK == 1) acc.CUT_SCENE.Clear();
    } else {
        if (cut.CUT_NAME != 0) acc.CUT_SCENE.CUT_NAME = cut.CUT_NAME;
        acc.CUT_SCENE.CUT_X = cut.CUT_X;
        acc.CUT_SCENE.CUT_Y = cut.CUT_Y;
        acc.CUT_SCENE.CUT_CHECK = cut.CUT_CHECK;
    }
    acc.TEXT = _srcData.TEXT;
    acc.CHARACTER = _srcData.CHARACTER;
    acc.SELECT_CODE = _srcData.SELECT_CODE;
    _dstData.hasText = _dstData.hasCharacter = true;
    if (_srcData.INDEX != m_nIndex) AddLog(_srcData.CHARACTER.CHAR_CODE, GetScript(_srcData.INDEX));
}

int ScriptManager::ChosenLabel(int _selectCode) const {
    const USER_DATA& u = DataManager::Instance()->UserData();
    const std::vector<int>& saved = (m_Type == kTYPE::SideStory ? u.SIDE_FOLLOWING : u.FOLLOWING).SELECT;
    for (auto it = saved.rbegin(); it != saved.rend(); ++it)
        for (const auto& row : m_ListOfSelectData)
            if (row.SELECT_CODE == _selectCode && row.SELECT_INDEX == *it) return row.INDEX_BUTTON;
    return 0;
}

// ---- the end of a story ----

bool ScriptManager::IsFinishPending() const {
    if (!m_bFinishing) return false;
    DownloadManager* dm = DownloadManager::Instance();
    if (dm->QueueCount() > 0 || dm->IsDownloading()) return true;
    UIBasePopup* popup = GameManager::Instance()->GetObject<UIBasePopup>();
    return popup && popup->GetNode()->ActiveSelf();
}

void ScriptManager::FinishEpisode(bool _giveUp) {
    // The player reports the end on every touch (every frame in auto mode) until the story
    // closes; the end is handled once while its request or popup is open. After a refused
    // request and its error popup, the next touch tries again.
    if (IsFinishPending()) return;
    m_bFinishing = true;
    if (m_bReplay) {
        DisposeUI();
        return;
    }
    Ref<ScriptManager> self(this);
    if (_giveUp) {
        int dir = GetCurrentDirectionIndex(), line = m_nIndex;
        SaveFollowingData([self, dir, line] {
            if (auto& escape = GetHooks().storyEscape) escape(dir, line);
            if (ScriptManager* me = self.Get()) me->DisposeUI();
        });
        return;
    }
    const FOLLOWING_DATA& f = DataManager::Instance()->UserData().FOLLOWING;
    if (f.NEXT_DIR_INDEX != 0) {
        if (auto& end = GetHooks().storyEnd) end(GetCurrentDirectionIndex());
        PlayDirection(f.NEXT_DIR_INDEX);
        return;
    }
    if (f.BAD_INDEX != 0) {
        ShowBadEndCard();
        return;
    }
    if (!m_CurrentDirectionSeqData) {
        DisposeUI();
        return;
    }
    AddCompleteStory(m_CurrentDirectionSeqData->INDEX);
    auto end = [self] {
        if (ScriptManager* me = self.Get()) me->EndStory();
    };
    NetworkManager* net = NetworkManager::Instance();
    if (IsEnding(static_cast<int>(m_Type))) net->ReqResetMainStory(static_cast<int>(m_Type), end);
    else if (m_Type == kTYPE::SideStory) net->ReqFinishSideStory(m_CurrentDirectionSeqData->INDEX, end);
    else net->ReqFinishStory(m_CurrentDirectionSeqData->NEXT_SCEN_NUMBER, end);
}

void ScriptManager::EndStory() {
    if (auto& end = GetHooks().storyEnd) end(GetCurrentDirectionIndex());
    DisposeUI();
}

void ScriptManager::ShowBadEndCard() {
    // The ending's title is the case file's name for its scene ("6233" and the scene number).
    std::string title;
    if (auto scene = FindBadEndingScene(DataManager::Instance()->UserData().FOLLOWING.BAD_INDEX)) {
        char code[16];
        std::snprintf(code, sizeof code, "6233%02d", *scene);
        title = TextManager::Instance()->GetBundleText(std::atoi(code));
    }
    Ref<ScriptManager> self(this);
    GameManager::Instance()->Push<UIBadEndCard>(
        [self, title](UIBadEndCard* card) {
            if (!card) {
                if (ScriptManager* me = self.Get()) me->ShowBadEndingPopup();
                return;
            }
            card->UpdateUI(title, [self] {
                if (ScriptManager* me = self.Get()) me->ShowBadEndingPopup();
            });
        },
        UIBadEndCard::kPREFAB);
}

void ScriptManager::ShowBadEndingPopup() {
    UIBasePopup* popup = GameManager::Instance()->GetObject<UIBasePopup>();
    Ref<ScriptManager> self(this);
    auto cancel = [self] {
        if (ScriptManager* me = self.Get()) me->CancelBadEnding();
    };
    if (!popup) {
        Log::Error(kWhere, "no common popup for the bad ending");
        cancel();
        return;
    }
    if (DataManager::Instance()->HasItem(Constants::kITEM_REMOVE_AD, 1, false)) {
        popup->UpdateUI(kTEXT_BAD_ENDING_NO_AD, true);
        popup->UpdateYesButton(kTEXT_BAD_ENDING_RETRY, true, [self] {
            if (ScriptManager* me = self.Get()) me->RetryBadEnding();
        });
    } else {
        popup->UpdateUI(kTEXT_BAD_ENDING, true);
        popup->UpdateYesButton(Constants::kTEXT_CONFIRM, false, [self] {
            ScriptManager* me = self.Get();
            if (!me) return;
            auto result = [self](kVIDEO_RESULT r) {
                ScriptManager* me = self.Get();
                if (!me) return;
                if (r == kVIDEO_RESULT::Rewarded) {
                    if (auto& ad = GetHooks().adBadEnding) ad(me->GetCurrentDirectionIndex(), me->m_nIndex);
                    me->RetryBadEnding();
                    return;
                }
                if (r == kVIDEO_RESULT::NotLoaded)
                    if (UIToast* toast = PoolManager::Instance()->Pop<UIToast>()) toast->Show(kTEXT_VIDEO_NOT_LOADED, 0, false);
                me->ShowBadEndingPopup();
            };
            if (auto& video = GetHooks().showRewardedVideo) video(kAD::BadEnding, result);
            else result(kVIDEO_RESULT::NotLoaded);
        });
    }
    popup->UpdateNoButton(Constants::kTEXT_CANCEL, false, cancel);
    popup->SetIgnoreBackgroundTouch(true);
}

std::vector<int> ScriptManager::RecordedAnswers(const std::function<bool(int selectCode)>& _group) const {
    std::vector<int> answers;
    for (int index : DataManager::Instance()->UserData().FOLLOWING.SELECT)
        for (const auto& row : m_ListOfSelectData)
            if (row.SELECT_INDEX == index && _group(row.SELECT_CODE) && std::find(answers.begin(), answers.end(), index) == answers.end())
                answers.push_back(index);
    return answers;
}

void ScriptManager::TakeBackBadEnding(std::vector<int> _answers, std::function<void()> _then) {
    Ref<ScriptManager> self(this);
    NetworkManager::Instance()->ReqBadEnding(DataManager::Instance()->UserData().FOLLOWING.BAD_INDEX, [self, _answers, _then] {
        auto& selects = DataManager::Instance()->MutableUserData().FOLLOWING.SELECT;
        std::erase_if(selects, [&](int index) { return std::find(_answers.begin(), _answers.end(), index) != _answers.end(); });
        if (self.Get() && _then) _then();
    }, _answers);
}

void ScriptManager::RetryBadEnding() {
    int line = DataManager::Instance()->UserData().FOLLOWING.BAD_SCRIPT_INDEX;
    // The reader goes back to the choice: the answer that led here is no longer taken, and it
    // is marked when the choice is offered again.
    const EPISODE_DATA* at = GetEpisodeData(line);
    const int code = at ? at->SELECT_CODE : 0;
    std::vector<int> fatal = RecordedAnswers([code](int c) { return code != 0 && c == code; });
    m_nFatalSelect = fatal.empty() ? 0 : fatal.back();
    Ref<ScriptManager> self(this);
    TakeBackBadEnding(std::move(fatal), [self, line] {
        if (ScriptManager* me = self.Get()) {
            me->ClearLogs();
            me->PlayGame(false, line);
        }
    });
}

void ScriptManager::CancelBadEnding() {
    // The episode starts over: every answer given in it is open again.
    std::set<int> codes;
    for (const auto& line : m_DicOfEpisodeData)
        if (line.SELECT_CODE != 0) codes.insert(line.SELECT_CODE);
    Ref<ScriptManager> self(this);
    TakeBackBadEnding(RecordedAnswers([&codes](int c) { return codes.count(c) > 0; }), [self] {
        if (ScriptManager* me = self.Get()) me->PlayGame(false, 0);
    });
}

void ScriptManager::DisposeUI() {
    m_bFinishing = false;
    m_nFatalSelect = 0;
    if (auto& hide = GetHooks().hideBanner) hide();
    ClearLogs();
    DisposeState();
    ReleaseFocus();
    Ref<ScriptManager> self(this);
    GameManager::Instance()->Push<UIFade>(Constants::kPREFAB_UI_FADE, [self] {
        ScriptManager* me = self.Get();
        if (!me) return;
        me->Hide();
        GameManager::Instance()->Pop<UIScriptOption>();
        bool credits = !me->m_bReplay && (me->m_Type == kTYPE::HiddenEnding || me->m_Type == kTYPE::HappyEnding) &&
                       GetHooks().showCredit && me->m_CurrentDirectionSeqData;
        int scen = me->m_CurrentDirectionSeqData ? me->m_CurrentDirectionSeqData->SCEN_NUMBER : 0;
        me->m_CurrentDirectionSeqData.reset();
        me->m_bReplay = false;
        if (credits) GetHooks().showCredit(scen);
        else me->ShowInterstitialAd([self] {
            if (ScriptManager* m = self.Get()) m->ShowLobby();
        });
    });
}

void ScriptManager::ShowInterstitialAd(std::function<void()> _continuation) {
    DataManager* dm = DataManager::Instance();
    int min = dm->GetValue(Constants::kIVALUE_INTERSTITIAL_AD_MIN_SCEN_NUMBER);
    int rate = dm->GetValue(Constants::kIVALUE_INTERSTITIAL_AD_RATE);
    auto& show = GetHooks().showInterstitial;
    if (min < dm->UserData().ROUND.MAIN_INDEX && UtilManager::Instance()->CheckRate(rate) && show && show(_continuation)) return;
    if (_continuation) _continuation();
}

// ---- queries ----

bool ScriptManager::IsCovered() const {
    if (auto& ad = GetHooks().fullScreenAdShowing; ad && ad()) return true;
    ZpLayer* top = GameManager::HasInstance() ? GameManager::Instance()->GetTopLayer() : nullptr;
    if (!top) return false;
    if (dynamic_cast<UIBasePopup*>(top)) return true;
    // The story's own screens; any other screen on top (the shop, the settings, the log, an
    // interstitial, whatever a screen opens from there) covers it.
    static const std::set<std::string_view> kStoryScreens = {
        UIBackground::StaticTypeName(), UICharacter::StaticTypeName(), UICutScene::StaticTypeName(),
        UIScript::StaticTypeName(),     UIScriptOption::StaticTypeName(), "UISelect", "UISelectTimer", "UIInputNickName",
        UIEntryPopup::StaticTypeName(), UIFade::StaticTypeName()};
    return kStoryScreens.count(top->GetTypeName()) == 0;
}

void ScriptManager::OnChangeTopLayer(ZpLayer*) {
    if (m_State == kSTATE::None) return;
    ApplyCover(IsCovered());
}

void ScriptManager::ApplyCover(bool covered) {
    m_bCovered = covered;
    GameManager::Instance()->Notify<UIScript>(covered ? UIScript::kNOTIFY::Pause : UIScript::kNOTIFY::Resume);
    if (covered) SoundManager::Instance()->PauseVoice();
    else SoundManager::Instance()->ResumeVoice();
}

void ScriptManager::Update(float dt) {
    // An advertisement page is no layer: its coming and going is seen here.
    if (m_State != kSTATE::None && IsCovered() != m_bCovered) ApplyCover(!m_bCovered);
    VNScriptManager::Update(dt);
}

std::vector<DIRECTION_SEQ_DATA> ScriptManager::SideStorySeqList() const {
    std::vector<DIRECTION_SEQ_DATA> list;
    for (const auto& d : m_ListOfDirectionSeq)
        if (d.TYPE == static_cast<int>(kTYPE::SideStory)) list.push_back(d);
    return list;
}

int ScriptManager::GetStoryType(int _index) const {
    if (_index == 0) return 1;
    for (const auto& d : m_ListOfDirectionSeq)
        if (d.SCEN_NUMBER == _index && !IsSideStoryRow(d)) return 2;
    return 0;
}

int ScriptManager::GetMainStoryNum() const {
    int mainIndex = DataManager::Instance()->UserData().ROUND.MAIN_INDEX;
    for (const auto& d : m_ListOfDirectionSeq)
        if (d.SCEN_NUMBER == mainIndex && !IsSideStoryRow(d)) return d.SCEN_NUMBER;
    Log::WarningOnce("ScriptManager.MainStoryNum", kWhere, "no direction for episode " + std::to_string(mainIndex));
    return 0;
}

int ScriptManager::GetBadEndingCount() const {
    std::set<int> scenes;
    for (const auto& b : m_ListOfBadEnding) scenes.insert(b.SCEN_NUMBER);
    return static_cast<int>(scenes.size());
}

int ScriptManager::GetEndingCount() const {
    std::set<int> scenes;
    for (const auto& e : m_ListOfEndingSeq) scenes.insert(e.SCEN_NUMBER);
    return static_cast<int>(scenes.size()) + GetBadEndingCount();
}

const ENDING_SEQ_DATA* ScriptManager::GetFirstRecordEnding(int _sceneNumber) const {
    const ENDING_SEQ_DATA* last = nullptr;
    for (const auto& e : m_ListOfEndingSeq) {
        if (e.SCEN_NUMBER != _sceneNumber) continue;
        if (DataManager::Instance()->HasCompleteStory(e.INDEX)) return &e;
        last = &e;
    }
    return last;
}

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

std::optional<StoryQueries::EndingRow> ScriptManager::FindEnding(int index) const {
    for (const auto& e : m_ListOfEndingSeq)
        if (e.INDEX == index) return EndingRow{e.TYPE, e.SCEN_NUMBER};
    return std::nullopt;
}

std::optional<int> ScriptManager::FindBadEndingScene(int badIndex) const {
    for (const auto& b : m_ListOfBadEnding)
        if (b.BAD_INDEX == badIndex) return b.SCEN_NUMBER;
    return std::nullopt;
}

bool ScriptManager::IsSideStory(int index) const {
    for (const auto& d : m_ListOfDirectionSeq)
        if (d.INDEX == index) return d.TYPE == static_cast<int>(kTYPE::SideStory);
    return false;
}
