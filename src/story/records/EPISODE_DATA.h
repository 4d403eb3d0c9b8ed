#pragma once
#include "story/records/VN_EPISODE_DATA.h"

// A line of this game's episodes.
struct EPISODE_DATA : VN_EPISODE_DATA {
    int BAD_INDEX = 0;  // on the first line of a branch: taking its choice sets the bad-ending course
    NM_RECORD(EPISODE_DATA, INDEX, SELECT_CODE, SCRIPT_TYPE, ESCAPE, BGM, SOUND, VIB, BG, TEXT, CHARACTER, CUT_SCENE,
              BAD_INDEX)
};
