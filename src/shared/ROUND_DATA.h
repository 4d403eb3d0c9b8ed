#pragma once
#include "engine/meta/Record.h"

#include <cstdint>
#include <vector>

// One play-through of the main story.
struct ROUND_DATA {
    int MAIN_INDEX = 0;                // next main-story episode
    std::vector<int> SELECT;           // choices taken this round
    std::vector<int> COMPLETE_STORY;   // directions completed this round
    std::vector<int> CUT_SCENE;        // cut scenes seen this round
    int64_t PlayTime = 0;              // seconds
    int ConsumeClover = 0;
    int ConsumeKey = 0;
    NM_RECORD(ROUND_DATA, MAIN_INDEX, SELECT, COMPLETE_STORY, CUT_SCENE, PlayTime, ConsumeClover, ConsumeKey)

    void Clear() { *this = ROUND_DATA{}; }
    // A new round starts at the first main episode.
    void Reset() {
        Clear();
        MAIN_INDEX = 1;
    }
};
