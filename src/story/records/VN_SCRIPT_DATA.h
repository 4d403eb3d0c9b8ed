#pragma once
#include "engine/meta/Record.h"

#include <string>

// The words of one line.
struct VN_SCRIPT_DATA {
    int INDEX = 0;
    std::string SCRIPT;
    NM_RECORD(VN_SCRIPT_DATA, INDEX, SCRIPT)
};

// One entry of the reading log; kept in memory only.
struct SCRIPT_LOG_DATA {
    int CHAR_CODE = 0;
    std::string SCRIPT;
    NM_RECORD(SCRIPT_LOG_DATA, CHAR_CODE, SCRIPT)
};
