#pragma once
#include "engine/meta/Record.h"

#include <string>
#include <vector>

struct BASE_DIRECTION_SEQ_DATA {
    int INDEX = 0;        // unique within its table; also the id recorded as a completed story
    int SCEN_NUMBER = 0;  // main story: episode number; endings: number in the case file
    int NEXT_SCEN_NUMBER = 0;
    std::string DIRECTION_FILE;  // episode file in "Scripts"
    std::string SCRIPT_FILE;     // line-text file in "Scripts/Korean"
    int TYPE = 0;                // ScriptManager::kTYPE
    int STRING_INDEX = 0;        // text code of the description
    NM_RECORD(BASE_DIRECTION_SEQ_DATA, INDEX, SCEN_NUMBER, NEXT_SCEN_NUMBER, DIRECTION_FILE, SCRIPT_FILE, TYPE,
              STRING_INDEX)
};

struct DIRECTION_SEQ_DATA : BASE_DIRECTION_SEQ_DATA {
    int QTY = 0;        // side stories: price in keys
    int NEED_TYPE = 0;  // 0 no condition; kNEED_TYPE
    int NEED_INDEX = 0;
    NM_RECORD(DIRECTION_SEQ_DATA, INDEX, SCEN_NUMBER, NEXT_SCEN_NUMBER, DIRECTION_FILE, SCRIPT_FILE, TYPE,
              STRING_INDEX, QTY, NEED_TYPE, NEED_INDEX)
};
