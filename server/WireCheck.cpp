/*
 * Scans raw text in a single pass without building a document from it: digits become a number or
 * nothing, and JSON nesting is measured by brackets alone.
 */
#include "WireCheck.h"

#include <algorithm>

std::optional<int64_t> WireCheck::DecimalKey(std::string_view text, int64_t max) {
    if (text.empty() || text.size() > 19) return std::nullopt;
    if (text.size() > 1 && text[0] == '0') return std::nullopt;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        int d = c - '0';
        // Tested before the multiplication so that it cannot overflow: with max 25, the 6 of "26"
        // gives (25 - 6) / 10 = 1, below v = 2, and the text is refused.
        if (v > (max - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

int WireCheck::JsonDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // string.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '{' || c == '[') deepest = std::max(deepest, ++depth);
        else if (c == '}' || c == ']') --depth;
    }
    return deepest;
}
