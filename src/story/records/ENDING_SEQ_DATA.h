#pragma once
#include "data/records/TableRecords.h"
#include "story/records/DIRECTION_SEQ_DATA.h"

#include <vector>

struct ENDING_SEQ_DATA : BASE_DIRECTION_SEQ_DATA {
    int RESULT_INDEX = 0;               // direction that must have been completed in this round
    std::vector<INDEX_DATA> NEED_INDEX;  // choices that must all have been taken in this round
    NM_RECORD(ENDING_SEQ_DATA, INDEX, SCEN_NUMBER, NEXT_SCEN_NUMBER, DIRECTION_FILE, SCRIPT_FILE, TYPE,
              STRING_INDEX, RESULT_INDEX, NEED_INDEX)
};
