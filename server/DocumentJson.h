#pragma once
#include "engine/meta/Json.h"

#include <string_view>

// Parses a stored document. The order-keeping JSON type checks every new member against all
// earlier ones, which is quadratic in large maps (hundreds of recorded indices); this parses
// into the sorted type and moves the members over without that check. Members come out in
// key order. A discarded value when the text is not JSON.
class DocumentJson {
public:
    static Json Parse(std::string_view text);
};
