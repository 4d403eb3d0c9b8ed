#pragma once
#include "core/GameManager.h"
#include "core/SingletonGameObject.h"
#include "core/UtilManager.h"
#include "engine/Engine.h"
#include "story/ScriptDirector.h"
#include "story/UIBaseStageLayers.h"
#include "story/records/VN_EPISODE_DATA.h"
#include "story/records/SELECT_DATA.h"
#include "story/records/VN_SCRIPT_DATA.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// A line rebuilt while resuming: the fold of every line up to the resume point. A nested
// record is absent until some folded line gives it.
template <class TEpisode>
struct FollowingLine {
    TEpisode line;
    bool hasBG = false, hasCharacter = false, hasCutScene = false, hasText = false;
};

// The generic script player: walks an episode line by line, reads the touch of each frame and
// drives the five stage layers in a fixed order (background, character, cut scene, talk box,
// choice). What to play and what it means is left to the hooks of the derived director T.
template <class T, class TEpisode = VN_EPISODE_DATA, class TSelect = VN_SELECT_DATA>
class VNScriptManager : public SingletonGameObject<T>, public ScriptDirector {
public:
    VNScriptManager() { s_Current = this; }
    ~VNScriptManager() override {
        if (s_Current == this) s_Current = nullptr;
    }

    NM_NESTED_ENUM(kSTATE, None, Talk, Select, SelectTalk)

    virtual void UpdateApplicationFocus(bool _active) = 0;
    // Folds line _srcData into the accumulated line when resuming.
    virtual void CheckFollowingData(const TEpisode& _srcData, FollowingLine<TEpisode>& _dstData) = 0;
    void FinishEpisode(bool _giveUp) override = 0;
    virtual void PlayBGM(const std::string& _fileName) = 0;
    virtual void PlayEffect(const std::string& _fileName) = 0;
    virtual void UpdateToNext() = 0;
    virtual bool OnTouchIgnore() { return false; }
    virtual bool OnCheckCondition() { return true; }
    virtual bool OnBreakCondition() { return false; }
    virtual void MoveToSelect(int _index, int _scriptType) {
        m_State = kSTATE::SelectTalk;
        MoveToNext(_index, _scriptType);
    }
    virtual void OnPlay() {}
    virtual void OnChangedAuto() {}
    // The label line of the answer the reader took at the choice group, as the saved choices
    // record it; 0 when none is recorded.
    virtual int ChosenLabel(int _selectCode) const { return 0; }

    kAUTO GetAuto() const override { return m_Auto; }
    void SetAuto(kAUTO value) override {
        m_Auto = value;
        OnChangedAuto();
    }
    void AddLog(int charCode, const std::string& text) override { m_ListOfLog.push_back({charCode, text}); }
    const std::vector<SCRIPT_LOG_DATA>& GetLogs() const override { return m_ListOfLog; }
    void ClearLogs() { m_ListOfLog.clear(); }
    void NotifyDirector(const EnumValue& value) override { this->Notify(value); }
    kSTATE GetState() const { return m_State; }
    int GetCurrentIndex() const { return m_nIndex; }

    void SetEpisodeData(std::vector<TEpisode> _episodeData, std::vector<VN_SCRIPT_DATA> _scriptData) {
        m_DicOfEpisodeData = ByIndex(std::move(_episodeData));
        m_DicOfScriptData = ByIndex(std::move(_scriptData));
    }
    void SetSelectData(std::vector<TSelect> _selectData) { m_ListOfSelectData = std::move(_selectData); }
    const TEpisode* GetEpisodeData(int _index) const { return FindByIndex(m_DicOfEpisodeData, _index); }
    std::string GetScript(int _index) const {
        const VN_SCRIPT_DATA* s = FindByIndex(m_DicOfScriptData, _index);
        return s ? s->SCRIPT : std::string();
    }
    std::vector<TSelect> GetSelectRows(int _selectCode) const {
        std::vector<TSelect> rows;
        for (const auto& s : m_ListOfSelectData)
            if (s.SELECT_CODE == _selectCode) rows.push_back(s);
        return rows;
    }
    const std::vector<TSelect>& GetSelectData() const { return m_ListOfSelectData; }

    template <class U>
    void OnBackgroundEvent(const std::string& _path, bool _ignoreEmptyData) { m_Background = Register<U>(_path, _ignoreEmptyData); }
    template <class U>
    void OnCharacterEvent(const std::string& _path, bool _ignoreEmptyData) { m_Character = Register<U>(_path, _ignoreEmptyData); }
    template <class U>
    void OnCutScene(const std::string& _path, bool _ignoreEmptyData) { m_CutScene = Register<U>(_path, _ignoreEmptyData); }
    template <class U>
    void OnSelectEvent(const std::string& _path, bool _ignoreEmptyData) { m_Select = Register<U>(_path, _ignoreEmptyData); }
    template <class U>
    void OnTalkEvent(const std::string& _path, bool _ignoreEmptyData) { m_TalkBox = Register<U>(_path, _ignoreEmptyData); }
    template <class U>
    void OnDebug(const std::string& _path) { m_Debug = Register<U>(_path, false); }

    void Play() {
        m_nIndex = 0;
        m_bEscapeScript = false;
        m_State = kSTATE::Talk;
        MoveToNext();
        OnPlay();
    }

    void PlayFollowing(int _index) {
        m_nIndex = _index;
        const TEpisode* at = GetEpisodeData(_index);
        // A place saved on a line that ends the episode (a bad branch's last line) ends it again.
        m_bEscapeScript = at && at->ESCAPE == 1;
        m_State = at && at->SCRIPT_TYPE != 0 ? kSTATE::SelectTalk : kSTATE::Talk;
        FollowingLine<TEpisode> acc;
        for (int k : PassedLines(_index)) {
            if (k < 0) {
                // The chosen label: play logs it and plays only the branch after it.
                const TEpisode* label = GetEpisodeData(-k);
                AddLog(label ? label->CHARACTER.CHAR_CODE : 0, GetScript(-k));
            } else if (const TEpisode* line = GetEpisodeData(k)) {
                CheckFollowingData(*line, acc);
            }
        }
        UpdateData(acc.line, &acc);
        OnPlay();
    }

    bool MoveToNext() { return MoveToNext(m_nIndex + 1, 0); }

    // The lines play went through up to line _index, in order, following the recorded answer
    // of each choice on the way; a chosen label line appears negated (it is logged, not played).
    // Where the recorded answers do not lead to _index, every line up to it.
    std::vector<int> PassedLines(int _index) const {
        std::vector<int> path, every;
        for (int k = 1; k <= _index; ++k)
            if (GetEpisodeData(k)) every.push_back(k);
        int branch = 0;
        for (int k = 1; k <= _index;) {
            const TEpisode* line = GetEpisodeData(k);
            if (!line) {
                ++k;
                continue;
            }
            if (branch != 0 && line->SCRIPT_TYPE != branch) {
                // The chosen branch has ended: play continues at the next common line.
                branch = 0;
                while (k <= _index && (!GetEpisodeData(k) || GetEpisodeData(k)->SCRIPT_TYPE != 0)) ++k;
                continue;
            }
            path.push_back(k);
            int label = line->SELECT_CODE != 0 && k < _index ? ChosenLabel(line->SELECT_CODE) : 0;
            const TEpisode* labelLine = label > k ? GetEpisodeData(label) : nullptr;
            if (!labelLine) {
                ++k;
                continue;
            }
            path.push_back(-label);
            branch = labelLine->SCRIPT_TYPE;
            k = label + 1;
        }
        if (path.empty() || path.back() != _index) return every;
        return path;
    }

    bool MoveToNext(int nextIndex, int scriptType) {
        if (m_bEscapeScript) return false;
        int prev = m_nIndex;
        m_nIndex = nextIndex;
        const TEpisode* line = GetEpisodeData(nextIndex);
        if (!line) {
            m_nIndex = nextIndex - 1;
            return false;
        }
        m_bEscapeScript = line->ESCAPE == 1;
        int branch = scriptType;
        if (branch == 0)
            if (const TEpisode* p = GetEpisodeData(prev)) branch = p->SCRIPT_TYPE;
        bool inStep = m_State != kSTATE::SelectTalk || branch == 0 || line->SCRIPT_TYPE == branch;
        if (inStep) {
            if (!OnCheckCondition()) return MoveToNext();
            if (OnBreakCondition()) return false;
            UpdateData(*line, nullptr);
            return true;
        }
        // The chosen branch has ended: continue at the next common line.
        m_State = kSTATE::Talk;
        for (int k = m_nIndex;; ++k) {
            const TEpisode* l = GetEpisodeData(k);
            if (!l) return false;
            if (l->SCRIPT_TYPE == 0) {
                m_bEscapeScript = false;
                return MoveToNext(k, 0);
            }
        }
    }

    bool IsEnableDirection() const {
        auto busy = [](const UIBaseCVNLayer* l) { return l && l->EnableDirection && l->GetNode()->ActiveInHierarchy(); };
        return busy(m_Background.Get()) || busy(m_Character.Get()) || busy(m_CutScene.Get()) || busy(m_Select.Get()) ||
               busy(m_TalkBox.Get());
    }

    void FinishDirection() {
        for (UIBaseCVNLayer* l : {static_cast<UIBaseCVNLayer*>(m_Background.Get()), static_cast<UIBaseCVNLayer*>(m_Character.Get()),
                                  static_cast<UIBaseCVNLayer*>(m_CutScene.Get()), static_cast<UIBaseCVNLayer*>(m_TalkBox.Get())})
            if (l && l->EnableDirection) l->FinishDirection();
    }

    void DisposeState() {
        SetAuto(kAUTO::None);
        m_nIndex = 0;
        m_State = kSTATE::None;
    }

    void Hide() override {
        for (UIBaseCVNLayer* l : Layers())
            if (l) l->Hide();
    }

    void DisposeObject() override {
        DisposeState();
        m_Background.Reset();
        m_Character.Reset();
        m_CutScene.Reset();
        m_Debug.Reset();
        m_Select.Reset();
        m_TalkBox.Reset();
        m_DicOfEpisodeData.clear();
        m_DicOfScriptData.clear();
        m_ListOfSelectData.clear();
        m_ListOfLog.clear();
        ZpObject::DisposeObject();
    }

    void Update(float dt) override {
        if (m_State != kSTATE::Talk && m_State != kSTATE::SelectTalk) return;
        if (m_Auto != kAUTO::None) {
            if (OnTouchIgnore() || IsEnableDirection()) return;
            if (!MoveToNext()) FinishEpisode(false);
            return;
        }
        const InputFrame& input = Engine::Get().Input();
        if (!(input.pointerDown || input.leftArrowDown) || OnTouchIgnore()) return;
        if (IsEnableDirection()) {
            FinishDirection();
            return;
        }
        if (!MoveToNext()) FinishEpisode(false);
    }

protected:
    // Plays one line with the fixed event order; `presence` marks absent nested records of an
    // accumulated line.
    void UpdateData(const TEpisode& line, const FollowingLine<TEpisode>* presence) {
        UpdateToNext();
        PlayBGM(line.BGM);
        PlayEffect(line.SOUND);
        if (line.VIB != 0) UtilManager::Instance()->Vibrator(static_cast<int64_t>(line.VIB) * 1000);
        UIBaseBackground* bg = m_Background.Get();
        if (!bg) return;
        // Copies: a layer may call back after this line's record has been replaced.
        TEpisode copy = line;
        bool hasText = !presence || presence->hasText;
        bool hasCharacter = !presence || presence->hasCharacter;
        bool hasCut = !presence || presence->hasCutScene;
        Ref<T> self(static_cast<T*>(this));
        auto then = [self, copy, hasText, hasCharacter, hasCut] {
            if (T* me = self.Get()) me->ContinueLine(copy, hasCharacter, hasCut, hasText);
        };
        bool hasBG = !presence || presence->hasBG;
        if (bg->IgnoreEmptyData && (!hasBG || line.BG.IsEmpty())) {
            bg->EnableDirection = false;
            bg->Hide();
            then();
            return;
        }
        if (!hasBG) return;  // nothing to hand the background: the line goes no further
        bg->EnableDirection = true;
        bg->UpdateUI(line.BG, then);
    }

public:
    // The rest of a line after its background (public so the continuation can reach it).
    void ContinueLine(const TEpisode& line, bool hasCharacter, bool hasCut, bool hasText) {
        VN_CHARACTER_DATA character = hasCharacter ? line.CHARACTER : VN_CHARACTER_DATA{};
        if (UIBaseCharacter* c = m_Character.Get()) {
            if (c->IgnoreEmptyData && character.IsEmpty()) {
                c->EnableDirection = false;
                c->Hide();
            } else {
                c->EnableDirection = true;
                c->UpdateUI(character);
            }
        }
        VN_CUTSCENE_DATA cut = hasCut ? line.CUT_SCENE : VN_CUTSCENE_DATA{};
        if (UIBaseCutScene* cs = m_CutScene.Get()) {
            if (cs->IgnoreEmptyData && cut.IsEmpty()) {
                cs->EnableDirection = false;
                cs->Hide();
            } else {
                cs->EnableDirection = true;
                cs->UpdateUI(cut);
            }
        }
        std::string text = GetScript(m_nIndex);
        int selectCode = line.SELECT_CODE;
        Ref<T> self(static_cast<T*>(this));
        auto afterTalk = [self, selectCode] {
            if (T* me = self.Get()) me->OpenSelect(selectCode);
        };
        UIBaseTalkBox* talk = m_TalkBox.Get();
        if (talk && !(talk->IgnoreEmptyData && character.IsEmpty() && text.empty())) {
            VN_TALKBOX_DATA talkData = hasText ? line.TEXT : VN_TALKBOX_DATA{};
            talkData.SCRIPT = text;
            talk->EnableDirection = true;
            talk->UpdateUI(character, talkData, afterTalk);
        } else {
            if (talk) talk->Hide();
            afterTalk();
        }
        if (auto* debug = dynamic_cast<UIBaseDebug*>(m_Debug.Get())) debug->UpdateIndex(m_nIndex);
    }

    void OpenSelect(int selectCode) {
        UIBaseSelect<TSelect>* select = m_Select.Get();
        if (!select || selectCode == 0) return;
        auto rows = GetSelectRows(selectCode);
        m_State = kSTATE::Select;
        select->EnableDirection = true;
        select->UpdateUI(selectCode, rows);
    }

protected:
    template <class U>
    Ref<U> Register(const std::string& path, bool ignoreEmptyData) {
        GameManager::Instance()->template Push<U>(path);
        U* layer = GameManager::Instance()->template GetObject<U>();
        if (layer) layer->IgnoreEmptyData = ignoreEmptyData;
        return Ref<U>(layer);
    }
    std::vector<UIBaseCVNLayer*> Layers() const {
        return {m_Background.Get(), m_Character.Get(), m_CutScene.Get(), m_Debug.Get(), m_Select.Get(), m_TalkBox.Get()};
    }

    // The rows by line number: sorted by INDEX, one row a number (a repeated number keeps the
    // first). Rows come in order, so the file's own list is kept without copying a row.
    template <class R>
    static std::vector<R> ByIndex(std::vector<R> rows) {
        auto before = [](const R& a, const R& b) { return a.INDEX < b.INDEX; };
        if (!std::is_sorted(rows.begin(), rows.end(), before)) std::stable_sort(rows.begin(), rows.end(), before);
        auto same = [](const R& a, const R& b) { return a.INDEX == b.INDEX; };
        rows.erase(std::unique(rows.begin(), rows.end(), same), rows.end());
        return rows;
    }
    template <class R>
    static const R* FindByIndex(const std::vector<R>& rows, int index) {
        auto it = std::lower_bound(rows.begin(), rows.end(), index, [](const R& r, int i) { return r.INDEX < i; });
        return it != rows.end() && it->INDEX == index ? &*it : nullptr;
    }

    std::vector<TEpisode> m_DicOfEpisodeData;
    std::vector<VN_SCRIPT_DATA> m_DicOfScriptData;
    std::vector<TSelect> m_ListOfSelectData;
    Ref<UIBaseBackground> m_Background;
    Ref<UIBaseCharacter> m_Character;
    Ref<UIBaseCutScene> m_CutScene;
    Ref<UIBaseCVNLayer> m_Debug;
    Ref<UIBaseSelect<TSelect>> m_Select;
    Ref<UIBaseTalkBox> m_TalkBox;
    bool m_bEscapeScript = false;
    int m_nIndex = 0;
    kSTATE m_State = kSTATE::None;
    kAUTO m_Auto = kAUTO::None;
    std::vector<SCRIPT_LOG_DATA> m_ListOfLog;
};
