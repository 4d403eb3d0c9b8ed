#pragma once
#include "engine/meta/Record.h"

#include <cstdint>
#include <vector>

// Lines the reader has seen on this device, by a hash of speaker and text (ascending).
struct READ_LINE_DATA {
    std::vector<int64_t> LINES;
    NM_RECORD(READ_LINE_DATA, LINES)
};
