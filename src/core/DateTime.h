#pragma once
#include <cstdint>

// A calendar date and time with its kind: a local wall-clock time of the device's time zone
// (TZ) or a UTC time. Conversions go through the C library, so tests choose the zone with TZ.
struct DateTime {
    enum class Kind { Local, Utc };
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
    Kind kind = Kind::Utc;

    static DateTime FromEpochMsUtc(int64_t ms);
    static DateTime FromEpochMsLocal(int64_t ms);
    // Milliseconds from 1970-01-01 00:00 to this wall-clock reading, whatever its kind.
    int64_t WallClockMs() const;
    DateTime ToLocalTime() const;
    DateTime ToUniversalTime() const;
    DateTime AddSeconds(double seconds) const;
    DateTime AddDays(double days) const { return AddSeconds(days * 86400.0); }
    bool operator==(const DateTime&) const = default;
};
