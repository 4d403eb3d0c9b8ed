/*
 * Routes writes of the player's progress to one of three records: the replay's scratch record, the
 * side story's or the main story's. The bad-ending mark and the next direction belong to the main
 * story and are dropped during a replay. Save sends the chosen record to the server.
 */
#include "story/StoryProgress.h"

#include "data/DataManager.h"
#include "net/NetworkManager.h"

#include <algorithm>

void StoryProgress::BeginReplay() {
    m_bReplay = true;
    // Starts from an empty record, so nothing from an earlier replay carries over.
    m_ReplayRecord = FOLLOWING_DATA{};
}

FOLLOWING_DATA& StoryProgress::Record(bool sideStory) {
    if (m_bReplay) return m_ReplayRecord;
    USER_DATA& u = DataManager::Instance()->MutableUserData();
    return sideStory ? u.SIDE_FOLLOWING : u.FOLLOWING;
}

void StoryProgress::AddSelect(int index, bool sideStory) { Record(sideStory).SELECT.push_back(index); }

void StoryProgress::AddCompleteStory(int index, bool sideStory) {
    auto& list = Record(sideStory).COMPLETE_STORY;
    // Finishing the same story twice leaves one entry, whereas AddSelect keeps repeats.
    if (std::find(list.begin(), list.end(), index) == list.end()) list.push_back(index);
}

void StoryProgress::AddBadEnding(int badIndex, int scriptIndex) {
    if (m_bReplay) return;
    FOLLOWING_DATA& f = DataManager::Instance()->MutableUserData().FOLLOWING;
    f.BAD_INDEX = badIndex;
    f.BAD_SCRIPT_INDEX = scriptIndex;
}

void StoryProgress::SetNextDirectionIndex(int dirIndex) {
    if (dirIndex != 0 && !m_bReplay) DataManager::Instance()->MutableUserData().FOLLOWING.NEXT_DIR_INDEX = dirIndex;
}

void StoryProgress::Save(const BASE_DIRECTION_SEQ_DATA* direction, int line, bool sideStory, std::function<void()> callback) {
    // A replay has no place of its own to keep, and the player's saved place is another story.
    if (m_bReplay) {
        if (callback) callback();
        return;
    }
    FOLLOWING_DATA& rec = Record(sideStory);
    // Without a direction the record keeps its previous INDEX and TYPE, but the line is still
    // overwritten and sent.
    if (direction) {
        rec.INDEX = direction->INDEX;
        rec.TYPE = direction->TYPE;
    }
    rec.SCRIPT_INDEX = line;
    NetworkManager::Instance()->ReqSaveStoryData(rec, std::move(callback));
}

std::vector<int> StoryProgress::RecordedAnswers(const std::vector<SELECT_DATA>& selects, const std::function<bool(int selectCode)>& group) {
    std::vector<int> answers;
    // Reads the main record directly, even in a replay. Recorded choices 4, 7, 4 in accepted
    // groups give 4, 7.
    for (int index : DataManager::Instance()->UserData().FOLLOWING.SELECT)
        for (const auto& row : selects)
            if (row.SELECT_INDEX == index && group(row.SELECT_CODE) && std::find(answers.begin(), answers.end(), index) == answers.end())
                answers.push_back(index);
    return answers;
}

void StoryProgress::TakeBackBadEnding(std::vector<int> answers, std::function<void()> then) {
    NetworkManager::Instance()->ReqBadEnding(DataManager::Instance()->UserData().FOLLOWING.BAD_INDEX, [answers, then] {
        auto& selects = DataManager::Instance()->MutableUserData().FOLLOWING.SELECT;
        // The answers stay in the record until the request's callback runs; then every occurrence
        // goes, so 4, 7, 4 without answer 4 leaves 7.
        std::erase_if(selects, [&](int index) { return std::find(answers.begin(), answers.end(), index) != answers.end(); });
        if (then) then();
    }, answers);
}
