#pragma once
#include "engine/meta/Json.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pack {

// A JSON table as written: the parsed array and the line each element starts on, so problems
// can name the line a writer sees in the editor.
struct JsonRows {
    Json array;              // always an array when parsing succeeded
    std::vector<int> lines;  // 1-based start line of each element
};

struct JsonError {
    int line = 0;
    std::string message;
};

// Parses a table: the text must be one JSON array. On failure, the error with its line.
std::optional<JsonRows> ParseJsonRows(std::string_view text, JsonError& error);

// Parses any JSON document (the .asset objects); nullopt with the error's line on failure.
std::optional<Json> ParseJsonDocument(std::string_view text, JsonError& error);

}  // namespace pack
