#pragma once
#include "engine/meta/Record.h"

struct BAD_ENDING_DATA {
    int BAD_INDEX = 0;    // the value lines carry in BAD_INDEX
    int SCEN_NUMBER = 0;  // number in the case file; several may share one
    NM_RECORD(BAD_ENDING_DATA, BAD_INDEX, SCEN_NUMBER)
};
