#pragma once
#include "core/DateTime.h"
#include "engine/meta/Enum.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Static helpers: enumeration parsing by member name, slash handling, epoch conversions.
class ExtensionManager {
public:
    // The member of E named like `value`: the bridge between notification enumerations.
    // nullopt when E has no member of that name (the receiver ignores the value).
    template <NmEnum E>
    static std::optional<E> Parse(const EnumValue& value) {
        const auto* m = EnumInfoOf<E>().FindByName(value.name);
        if (!m) return std::nullopt;
        return static_cast<E>(m->value);
    }
    template <NmEnum E, NmEnum F>
    static std::optional<E> Parse(F value) { return Parse<E>(EnumValue(value)); }
    // Any number is a value of E, named or not.
    template <NmEnum E>
    static E Parse(int value) { return static_cast<E>(value); }
    // By member name or decimal text.
    template <NmEnum E>
    static std::optional<E> Parse(std::string_view text) { return EnumParse<E>(text); }

    static std::string AppendLastSlash(std::string_view text);
    static std::string LastOfSlashString(std::string_view text);
    // Milliseconds from 1970-01-01 00:00 to `date` read as local wall-clock time (the date is
    // first turned into local time), so the result carries the device's offset from UTC.
    static int64_t ParseToEpoch(const DateTime& date);
    // The time stamp as a UTC date and time.
    static DateTime ParseToLocalTime(int64_t ms);
};
