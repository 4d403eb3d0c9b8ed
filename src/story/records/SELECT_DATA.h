#pragma once
#include "engine/meta/Record.h"

#include <string>

struct VN_SELECT_DATA {
    int SELECT_CODE = 0;   // group: rows with one code are offered together, in file order
    int SELECT_INDEX = 0;  // game-wide id; a bought paid choice is owned as this item code
    int INDEX_BUTTON = 0;  // label line in the current episode
    NM_RECORD(VN_SELECT_DATA, SELECT_CODE, SELECT_INDEX, INDEX_BUTTON)
};

struct SELECT_DATA : VN_SELECT_DATA {
    int QTY = 0;  // price in clovers
    int ADVERTISEMENT = 0;
    int TIME_LIMIT = 0;  // non-zero on any row: a timed group
    std::string IMAGE;   // non-empty on any row (none timed): an image group
    int DIR_INDEX = 0;   // direction to play when the current episode ends
    NM_RECORD(SELECT_DATA, SELECT_CODE, SELECT_INDEX, INDEX_BUTTON, QTY, ADVERTISEMENT, TIME_LIMIT, IMAGE, DIR_INDEX)
};
