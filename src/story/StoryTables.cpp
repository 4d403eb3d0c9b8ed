/*
 * Holds the direction, ending and bad-ending rows and answers which story fits the player's state.
 * Load fills the three lists from the Scripts package, and Set replaces them with given rows. The
 * lookups scan the lists in table order, so row order decides between rows that match equally
 * well. Conditions are checked against the round's completed stories, cutscenes and choices held
 * by DataManager.
 */
#include "story/StoryTables.h"

#include "core/UtilManager.h"
#include "data/DataManager.h"
#include "engine/Log.h"

#include <set>

namespace {
constexpr const char* kWhere = "ScriptManager";

bool IsSideStoryRow(const DIRECTION_SEQ_DATA& d) { return d.TYPE == StoryTables::kSIDE_STORY; }
}  // namespace

std::optional<Json> StoryTables::ReadArray(const std::string& folder, const std::string& file) {
    std::string path = folder + "/" + file + ".json";
    auto text = UtilManager::Instance()->LoadBundleText(kBUNDLE::Scripts, path);
    if (!text) {
        Log::Error(kWhere, "missing story file " + path);
        return std::nullopt;
    }
    // The last argument turns parse exceptions off, so malformed text comes back as a discarded
    // value and is reported below like any other bad file.
    Json j = Json::parse(text->begin(), text->end(), nullptr, false);
    if (j.is_discarded() || !j.is_array()) {
        Log::Error(kWhere, "story file " + path + " is not a JSON array");
        return std::nullopt;
    }
    return j;
}

void StoryTables::Load() {
    // A table that fails to load becomes an empty list, replacing the rows held before; lookups
    // then find nothing.
    m_ListOfDirectionSeq = LoadTable<DIRECTION_SEQ_DATA>("Scripts", "DIRECTION_SEQ").value_or(std::vector<DIRECTION_SEQ_DATA>{});
    m_ListOfEndingSeq = LoadTable<ENDING_SEQ_DATA>("Scripts", "ENDING_SEQ").value_or(std::vector<ENDING_SEQ_DATA>{});
    m_ListOfBadEnding = LoadTable<BAD_ENDING_DATA>("Scripts", "BAD_ENDING").value_or(std::vector<BAD_ENDING_DATA>{});
}

void StoryTables::Set(std::vector<DIRECTION_SEQ_DATA> directions, std::vector<ENDING_SEQ_DATA> endings,
                      std::vector<BAD_ENDING_DATA> badEndings) {
    m_ListOfDirectionSeq = std::move(directions);
    m_ListOfEndingSeq = std::move(endings);
    m_ListOfBadEnding = std::move(badEndings);
}

// The pointer goes into the list itself, so it is valid until the next Load or Set.
const DIRECTION_SEQ_DATA* StoryTables::FindDirection(int index) const {
    for (const auto& d : m_ListOfDirectionSeq)
        if (d.INDEX == index) return &d;
    return nullptr;
}

const ENDING_SEQ_DATA* StoryTables::FindEndingRow(int index) const {
    for (const auto& e : m_ListOfEndingSeq)
        if (e.INDEX == index) return &e;
    return nullptr;
}

const BASE_DIRECTION_SEQ_DATA* StoryTables::FindSaved(const FOLLOWING_DATA& saved) const {
    // The saved type selects the table, since the index alone does not tell an ending from a
    // direction.
    if (IsEnding(saved.TYPE)) return FindEndingRow(saved.INDEX);
    return FindDirection(saved.INDEX);
}

const DIRECTION_SEQ_DATA* StoryTables::MainStoryFor(int mainIndex) const {
    DataManager* dm = DataManager::Instance();
    const DIRECTION_SEQ_DATA* chosen = nullptr;
    for (const auto& d : m_ListOfDirectionSeq) {
        if (d.SCEN_NUMBER != mainIndex || IsSideStoryRow(d)) continue;
        // A row without a condition is the fallback: the first one is kept, and it never displaces
        // a row already chosen. A later row whose condition holds replaces any earlier choice.
        // With rows A (no condition), B (holds), C (no condition) and D (holds), D is chosen; if
        // neither B nor D holds, A is.
        if (d.NEED_TYPE == 0) {
            if (!chosen) chosen = &d;
            continue;
        }
        bool holds = false;
        switch (d.NEED_TYPE) {
            case 1:
            case 2: holds = dm->HasRoundCompleteStory(d.NEED_INDEX); break;
            case 3: holds = dm->HasRoundCutScene(d.NEED_INDEX); break;
            case 4: holds = dm->HasRoundSelect(d.NEED_INDEX); break;
            // An unknown condition type never holds, so its row is passed over.
            default: break;
        }
        if (holds) chosen = &d;
    }
    return chosen;
}

const ENDING_SEQ_DATA* StoryTables::EarnedEnding(int type) const {
    DataManager* dm = DataManager::Instance();
    const ENDING_SEQ_DATA* best = nullptr;
    for (const auto& e : m_ListOfEndingSeq) {
        if (e.TYPE != type || !dm->HasRoundCompleteStory(e.RESULT_INDEX)) continue;
        bool all = true;
        for (const auto& need : e.NEED_INDEX) all = all && dm->HasRoundSelect(need.INDEX);
        // The ending with the most required choices wins, and the strict comparison keeps the
        // earlier row on a tie: qualifying rows with 1, 3 and 3 needs give the second. An empty
        // need list counts as met.
        if (all && (!best || e.NEED_INDEX.size() > best->NEED_INDEX.size())) best = &e;
    }
    return best;
}

std::vector<DIRECTION_SEQ_DATA> StoryTables::SideStorySeqList() const {
    std::vector<DIRECTION_SEQ_DATA> list;
    for (const auto& d : m_ListOfDirectionSeq)
        if (IsSideStoryRow(d)) list.push_back(d);
    return list;
}

int StoryTables::GetStoryType(int index) const {
    // Index 0 is answered without consulting the table; other values are compared with scene
    // numbers, not with row indexes.
    if (index == 0) return 1;
    for (const auto& d : m_ListOfDirectionSeq)
        if (d.SCEN_NUMBER == index && !IsSideStoryRow(d)) return 2;
    return 0;
}

int StoryTables::GetMainStoryNum() const {
    int mainIndex = DataManager::Instance()->UserData().ROUND.MAIN_INDEX;
    for (const auto& d : m_ListOfDirectionSeq)
        if (d.SCEN_NUMBER == mainIndex && !IsSideStoryRow(d)) return d.SCEN_NUMBER;
    Log::WarningOnce("ScriptManager.MainStoryNum", kWhere, "no direction for episode " + std::to_string(mainIndex));
    return 0;
}

int StoryTables::GetBadEndingCount() const {
    // Several rows may share a scene, so scenes are counted instead of rows: 7, 7, 8 gives 2.
    std::set<int> scenes;
    for (const auto& b : m_ListOfBadEnding) scenes.insert(b.SCEN_NUMBER);
    return static_cast<int>(scenes.size());
}

int StoryTables::GetEndingCount() const {
    std::set<int> scenes;
    for (const auto& e : m_ListOfEndingSeq) scenes.insert(e.SCEN_NUMBER);
    return static_cast<int>(scenes.size()) + GetBadEndingCount();
}

const ENDING_SEQ_DATA* StoryTables::GetFirstRecordEnding(int sceneNumber) const {
    const ENDING_SEQ_DATA* last = nullptr;
    for (const auto& e : m_ListOfEndingSeq) {
        if (e.SCEN_NUMBER != sceneNumber) continue;
        if (DataManager::Instance()->HasCompleteStory(e.INDEX)) return &e;
        // Remembers the latest row of the scene as the answer when none was completed. For rows
        // 10, 11 and 12, a completed 11 is returned at once; with none completed the result is 12,
        // and a scene without rows gives null.
        last = &e;
    }
    return last;
}

std::optional<int> StoryTables::FindBadEndingScene(int badIndex) const {
    for (const auto& b : m_ListOfBadEnding)
        if (b.BAD_INDEX == badIndex) return b.SCEN_NUMBER;
    // An empty result keeps an unknown bad ending distinct from any scene number, including 0.
    return std::nullopt;
}

bool StoryTables::IsSideStory(int index) const {
    const DIRECTION_SEQ_DATA* d = FindDirection(index);
    // An index with no row gives false, just as a main-story row does.
    return d && IsSideStoryRow(*d);
}
