#pragma once
#include "shared/FOLLOWING_DATA.h"
#include "story/records/DIRECTION_SEQ_DATA.h"
#include "story/records/SELECT_DATA.h"

#include <functional>
#include <vector>

// What the director writes of the player's progress: the story record (the main story's or
// the side story's place, choices, completed stories, the bad-ending mark) and its saves to
// the game server. A replay is a rerun of an ending already had: what it records stays in a
// scratch record of its own, so the place in the story and the round are untouched.
class StoryProgress {
public:
    void BeginReplay();
    void EndReplay() { m_bReplay = false; }
    bool IsReplay() const { return m_bReplay; }

    // The record being written: the replay's, else the side story's or the main story's.
    FOLLOWING_DATA& Record(bool sideStory);
    void AddSelect(int index, bool sideStory);
    void AddCompleteStory(int index, bool sideStory);
    // The main story's bad-ending mark and the next direction; nothing during a replay.
    void AddBadEnding(int badIndex, int scriptIndex);
    void SetNextDirectionIndex(int dirIndex);
    // Sends the place (the direction and the line) in the story; during a replay nothing is
    // written or sent (the callback runs at once).
    void Save(const BASE_DIRECTION_SEQ_DATA* direction, int line, bool sideStory, std::function<void()> callback);

    // The main story's recorded answers (each once) of the choice groups `group` accepts.
    static std::vector<int> RecordedAnswers(const std::vector<SELECT_DATA>& selects, const std::function<bool(int selectCode)>& group);
    // Records the bad ending, takes `answers` out of the story record, then runs `then`.
    static void TakeBackBadEnding(std::vector<int> answers, std::function<void()> then);

private:
    bool m_bReplay = false;
    FOLLOWING_DATA m_ReplayRecord;
};
