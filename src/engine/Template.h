#pragma once
#include "engine/meta/Json.h"
#include "engine/meta/RecordJson.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

class Node;

// Screen templates: JSON node trees under resources/Prefabs/UI (format in docs/templates.md).
class Template {
public:
    // Builds the template at `path` (without ".json") under `parent` (null: scene root).
    // Returns the new root node, or null when the template is missing or malformed (logged).
    static Node* Instantiate(std::string_view path, Node* parent);
    // The same from a parsed node description; `where` names it in log lines.
    static Node* InstantiateJson(const Json& node, Node* parent, std::string_view where);
};

// A template field as j.value(key, fallback) reads it, except that a number an integer field
// cannot hold (1e300 as a depth) is refused like a value of the wrong kind instead of being
// converted out of range.
template <class T>
T TemplateValue(const Json& j, const char* key, const T& fallback) {
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        if (j.is_object())
            if (auto it = j.find(key); it != j.end() && it->is_number() && !nm_json::IntegerOf<T>(*it))
                throw std::out_of_range(std::string(key) + ": number out of range");
    }
    return j.value(key, fallback);
}
