#pragma once
#include "engine/meta/Record.h"

// An item code and a count: owned items, spent totals, shop contents and rewards.
struct ITEM_DATA {
    int INDEX = 0;
    int QTY = 0;
    NM_RECORD(ITEM_DATA, INDEX, QTY)
};

// The same pair as a mail attachment.
struct BASED_ITEM_DATA {
    int INDEX = 0;
    int QTY = 0;
    NM_RECORD(BASED_ITEM_DATA, INDEX, QTY)
};
