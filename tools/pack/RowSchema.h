#pragma once
// Checks one JSON row against the record it will be read into. The game's reader is lenient
// (unknown keys are ignored, decimal strings pass as numbers, a value of the wrong kind is
// dropped); for a writer each of those is a typo that silently loses data, so here they fail.
#include "engine/meta/Json.h"
#include "engine/meta/RecordJson.h"

#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace pack {

template <class T>
void CheckValue(const Json& j, const std::string& where, std::vector<std::string>& errors);

template <class T>
void CheckRecord(const Json& j, const std::string& where, std::vector<std::string>& errors) {
    if (!j.is_object()) {
        errors.push_back((where.empty() ? std::string("row") : where) + " should be an object");
        return;
    }
    std::set<std::string> known;
    T probe{};
    probe.VisitFields([&](const char* name, auto& field) {
        known.insert(name);
        auto it = j.find(name);
        if (it == j.end()) return;
        std::string path = where.empty() ? std::string(name) : where + "." + name;
        CheckValue<std::decay_t<decltype(field)>>(*it, path, errors);
    });
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!known.count(it.key()))
            errors.push_back("unknown key \"" + (where.empty() ? it.key() : where + "." + it.key()) + "\"");
}

template <class T>
void CheckValue(const Json& j, const std::string& where, std::vector<std::string>& errors) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) errors.push_back(where + " should be true or false");
    } else if constexpr (std::is_integral_v<T>) {
        if (!j.is_number_integer()) errors.push_back(where + " should be a whole number");
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) errors.push_back(where + " should be a number");
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) errors.push_back(where + " should be a text");
    } else if constexpr (nm_json::IsVector<T>::value) {
        if (!j.is_array()) {
            errors.push_back(where + " should be a list");
            return;
        }
        for (size_t i = 0; i < j.size(); ++i)
            CheckValue<typename T::value_type>(j[i], where + "[" + std::to_string(i) + "]", errors);
    } else if constexpr (nm_json::Record<T>) {
        CheckRecord<T>(j, where, errors);
    } else {
        static_assert(sizeof(T) == 0, "CheckValue: unsupported field type");
    }
}

}  // namespace pack
