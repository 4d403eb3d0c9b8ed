#pragma once
#include "engine/meta/Json.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The built-in resources: files under the resource folder addressed by path without
// extension ("Scripts/Korean/STRING_LOCAL"), as the game names them.
class Resources {
public:
    // The file for `path` with the first extension that exists; empty when none does or the
    // path would leave the resource folder.
    static std::string Locate(std::string_view path, std::initializer_list<std::string_view> extensions);
    static std::optional<std::string> LoadText(std::string_view path);
    static std::optional<std::vector<uint8_t>> LoadBytes(std::string_view path, std::initializer_list<std::string_view> extensions);
    // A screen template (path + ".json"), parsed once and kept; null JSON when missing or
    // malformed (logged once).
    static const Json& LoadTemplate(std::string_view path);
    // Holds `node` as the template at `path` until ClearCache (tests stand in for screens).
    static void SetTemplate(std::string_view path, Json node);
    static void ClearCache();
};
