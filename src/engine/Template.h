#pragma once
#include "engine/meta/Json.h"

#include <string_view>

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
