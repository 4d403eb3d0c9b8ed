/*
 * Parses JSON and finds the text lines that errors and rows belong to, as the parser reports a
 * byte position at best. ParseJsonRows parses first and scans the raw text afterwards, because
 * ElementLines relies on balanced brackets and quotes.
 */
#include "JsonRows.h"

namespace pack {
namespace {

int LineAt(std::string_view text, size_t offset) {
    int line = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i)
        if (text[i] == '\n') ++line;
    return line;
}

// Start line of each element of the top-level array; the text is known to be valid JSON.
std::vector<int> ElementLines(std::string_view text) {
    std::vector<int> lines;
    int depth = 0, line = 1;
    bool inString = false, escaped = false, inElement = false;
    for (char c : text) {
        if (c == '\n') ++line;
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        // The first character of an element marks its line. Without inElement, each digit of a
        // bare number such as 12 would count as a new element.
        if (depth == 1 && !inElement && c != ',' && c != ']') {
            lines.push_back(line);
            inElement = true;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') ++depth;
        else if (c == ']' || c == '}') --depth;
        else if (c == ',' && depth == 1) inElement = false;
    }
    return lines;
}

}  // namespace

std::optional<Json> ParseJsonDocument(std::string_view text, JsonError& error) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        // e.byte counts from 1: byte 5 is offset 4, so line breaks among the first four characters
        // are counted.
        error.line = LineAt(text, e.byte > 0 ? e.byte - 1 : 0);
        std::string what = e.what();
        // nlohmann's message starts with its own prefix and position; keep the reason only.
        auto colon = what.find(": ", what.find("parse error"));
        error.message = "not valid JSON: " + (colon == std::string::npos ? what : what.substr(colon + 2));
        return std::nullopt;
    } catch (const Json::out_of_range& e) {
        // A number too large for any type ("1E999"); the message quotes it but gives no position.
        std::string what = e.what();
        const size_t open = what.find('\''), close = what.rfind('\'');
        const size_t at = open < close ? text.find(what.substr(open + 1, close - open - 1)) : std::string_view::npos;
        error.line = at == std::string_view::npos ? 1 : LineAt(text, at);
        error.message = "not valid JSON: " + what.substr(what.find(']') + 2);
        return std::nullopt;
    }
}

std::optional<JsonRows> ParseJsonRows(std::string_view text, JsonError& error) {
    auto doc = ParseJsonDocument(text, error);
    if (!doc) return std::nullopt;
    if (!doc->is_array()) {
        error.line = 1;
        error.message = "a table must be a JSON array of rows";
        return std::nullopt;
    }
    JsonRows rows;
    rows.lines = ElementLines(text);
    // Keeps lines as long as the array, so both can be read with one index. The size has to be
    // taken before the array is moved out below.
    rows.lines.resize(doc->size(), 1);
    rows.array = std::move(*doc);
    return rows;
}

}  // namespace pack
