/*
 * Builds the name and value table of an enumeration from its source text at run time. Lookups are
 * linear and return pointers into `members`, valid while that list is unchanged.
 */
#include "engine/meta/Enum.h"

#include <cassert>
#include <cstdlib>

namespace {
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}
}  // namespace

EnumInfo EnumInfo::Parse(std::string_view typeName, std::string_view list) {
    EnumInfo info;
    info.typeName = std::string(typeName);
    int next = 0;
    while (!list.empty()) {
        size_t comma = list.find(',');
        std::string_view item = Trim(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        // Skips the empty item that a trailing comma leaves.
        if (item.empty()) continue;
        size_t eq = item.find('=');
        Member m;
        if (eq == std::string_view::npos) {
            m.name = std::string(item);
            m.value = next;
        } else {
            m.name = std::string(Trim(item.substr(0, eq)));
            std::string literal(Trim(item.substr(eq + 1)));
            // Base 0 takes C prefixes, so "0x10" is 16.
            m.value = static_cast<int>(std::strtol(literal.c_str(), nullptr, 0));
        }
        // Numbering continues from the last value: "A, B = 3, C" gives 0, 3, 4.
        next = m.value + 1;
        info.members.push_back(std::move(m));
    }
    return info;
}

const EnumInfo::Member* EnumInfo::FindByName(std::string_view name) const {
    for (const auto& m : members)
        if (m.name == name) return &m;
    return nullptr;
}

// When members share a value, the first one declared supplies the name.
const EnumInfo::Member* EnumInfo::FindByValue(int value) const {
    for (const auto& m : members)
        if (m.value == value) return &m;
    return nullptr;
}
