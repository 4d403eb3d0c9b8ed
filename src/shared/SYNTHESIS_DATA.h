#pragma once
#include "engine/meta/Record.h"

#include <vector>

// Everything achieved in finished rounds.
struct SYNTHESIS_DATA {
    std::vector<int> COMPLETE_STORY;
    std::vector<int> CUT_SCENE;
    std::vector<int> SELECT;
    int COMPLETE_COUNT = 0;  // rounds finished
    NM_RECORD(SYNTHESIS_DATA, COMPLETE_STORY, CUT_SCENE, SELECT, COMPLETE_COUNT)
};
