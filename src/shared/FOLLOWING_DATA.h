#pragma once
#include "engine/meta/Record.h"

#include <vector>

// A resume point of a story.
struct FOLLOWING_DATA {
    int INDEX = 0;             // direction being played; 0 = none
    int TYPE = 0;              // its story type
    int SCRIPT_INDEX = 0;      // line reached
    int BAD_INDEX = 0;         // bad ending being shown; 0 = none
    int BAD_SCRIPT_INDEX = 0;  // line reached in that bad ending
    std::vector<int> SELECT;
    std::vector<int> COMPLETE_STORY;
    std::vector<int> CUT_SCENE;
    int NEXT_DIR_INDEX = 0;    // direction to play next when resuming; 0 = none
    NM_RECORD(FOLLOWING_DATA, INDEX, TYPE, SCRIPT_INDEX, BAD_INDEX, BAD_SCRIPT_INDEX, SELECT, COMPLETE_STORY, CUT_SCENE,
              NEXT_DIR_INDEX)

    void Clear() { *this = FOLLOWING_DATA{}; }
};
