#pragma once
#include "engine/meta/Json.h"
#include "engine/meta/RecordJson.h"
#include "story/records/BAD_ENDING_DATA.h"
#include "story/records/DIRECTION_SEQ_DATA.h"
#include "story/records/ENDING_SEQ_DATA.h"

#include <optional>
#include <string>
#include <vector>

struct FOLLOWING_DATA;

// The story's tables (directions, endings, bad endings) and what the director, the lobby and
// the case file ask of them with the round and the completed stories.
class StoryTables {
public:
    // TYPE of a side story's row; side stories share the direction table but are played only
    // from their own screen.
    static constexpr int kSIDE_STORY = 5;
    static bool IsEnding(int type) { return type >= 91 && type <= 94; }

    // A table of the Scripts package; nullopt (logged) when the file is missing or is not a JSON array.
    template <class T>
    static std::optional<std::vector<T>> LoadTable(const std::string& folder, const std::string& file) {
        std::optional<Json> array = ReadArray(folder, file);
        if (!array) return std::nullopt;
        std::vector<T> list;
        nm_json::ReadJson(*array, list);
        return list;
    }

    // DIRECTION_SEQ, ENDING_SEQ and BAD_ENDING of the Scripts package; a missing one is empty.
    void Load();
    void Set(std::vector<DIRECTION_SEQ_DATA> directions, std::vector<ENDING_SEQ_DATA> endings, std::vector<BAD_ENDING_DATA> badEndings);

    const std::vector<DIRECTION_SEQ_DATA>& Directions() const { return m_ListOfDirectionSeq; }
    const std::vector<ENDING_SEQ_DATA>& Endings() const { return m_ListOfEndingSeq; }
    const std::vector<BAD_ENDING_DATA>& BadEndings() const { return m_ListOfBadEnding; }
    const DIRECTION_SEQ_DATA* FindDirection(int index) const;
    const ENDING_SEQ_DATA* FindEndingRow(int index) const;
    // The row of a saved place: an ending's or a direction's, as its TYPE says.
    const BASE_DIRECTION_SEQ_DATA* FindSaved(const FOLLOWING_DATA& saved) const;
    // The round's main-story direction: the last whose need the round holds, else the first
    // without a need; null when the episode has none.
    const DIRECTION_SEQ_DATA* MainStoryFor(int mainIndex) const;
    // The ending of this type the round has earned (its result story and every needed choice,
    // the most needs first); null when none qualifies.
    const ENDING_SEQ_DATA* EarnedEnding(int type) const;

    std::vector<DIRECTION_SEQ_DATA> SideStorySeqList() const;
    int GetStoryType(int index) const;
    int GetMainStoryNum() const;
    int GetEndingCount() const;
    int GetBadEndingCount() const;
    const ENDING_SEQ_DATA* GetFirstRecordEnding(int sceneNumber) const;
    std::optional<int> FindBadEndingScene(int badIndex) const;
    bool IsSideStory(int index) const;

private:
    static std::optional<Json> ReadArray(const std::string& folder, const std::string& file);

    std::vector<DIRECTION_SEQ_DATA> m_ListOfDirectionSeq;
    std::vector<ENDING_SEQ_DATA> m_ListOfEndingSeq;
    std::vector<BAD_ENDING_DATA> m_ListOfBadEnding;
};
