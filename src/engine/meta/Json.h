#pragma once
#include <nlohmann/json.hpp>

#include <optional>

// Objects keep their members in insertion order, so written records read in field order.
using Json = nlohmann::ordered_json;

// Takes a member out of an object; nullopt when it was absent.
inline std::optional<Json> JsonTakeOut(Json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) return std::nullopt;
    Json v = std::move(*it);
    j.erase(key);
    return v;
}

inline const Json* JsonPtr(const std::optional<Json>& j) { return j ? &*j : nullptr; }
