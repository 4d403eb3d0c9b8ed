#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// Checks of untrusted wire text shared by the endpoints.
class WireCheck {
public:
    // A canonical non-negative decimal (no sign, no leading zeros) not above `max`.
    static std::optional<int64_t> DecimalKey(std::string_view text, int64_t max);
    // Deepest nesting of arrays and objects in JSON text (strings are skipped).
    static int JsonDepth(std::string_view text);
};
