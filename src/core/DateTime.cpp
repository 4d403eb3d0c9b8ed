/*
 * Turns epoch milliseconds into calendar fields and back through the C library. Both directions
 * pass through std::tm, which holds whole seconds only, so the milliseconds are carried beside it.
 */
#include "core/DateTime.h"

#include <cmath>
#include <ctime>

namespace {
// Rounds down where plain division rounds towards zero: -1 ms becomes second -1 with 999 ms left
// over, so the millisecond field is never negative.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

DateTime FromTm(const std::tm& t, int ms, DateTime::Kind kind) {
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, ms, kind};
}

std::tm ToTm(const DateTime& d) {
    std::tm t{};
    t.tm_year = d.year - 1900;
    t.tm_mon = d.month - 1;
    t.tm_mday = d.day;
    t.tm_hour = d.hour;
    t.tm_min = d.minute;
    t.tm_sec = d.second;
    // A negative value makes mktime work out by itself whether daylight saving applies on that
    // date.
    t.tm_isdst = -1;
    return t;
}
}  // namespace

DateTime DateTime::FromEpochMsUtc(int64_t ms) {
    std::time_t secs = static_cast<std::time_t>(FloorDiv(ms, 1000));
    std::tm t{};
    gmtime_r(&secs, &t);
    return FromTm(t, static_cast<int>(ms - static_cast<int64_t>(secs) * 1000), Kind::Utc);
}

DateTime DateTime::FromEpochMsLocal(int64_t ms) {
    std::time_t secs = static_cast<std::time_t>(FloorDiv(ms, 1000));
    std::tm t{};
    localtime_r(&secs, &t);
    return FromTm(t, static_cast<int>(ms - static_cast<int64_t>(secs) * 1000), Kind::Local);
}

int64_t DateTime::WallClockMs() const {
    std::tm t = ToTm(*this);
    // timegm reads the fields as UTC, so no zone offset enters the result.
    return static_cast<int64_t>(timegm(&t)) * 1000 + millisecond;
}

DateTime DateTime::ToLocalTime() const {
    if (kind == Kind::Local) return *this;
    return FromEpochMsLocal(WallClockMs());
}

DateTime DateTime::ToUniversalTime() const {
    if (kind == Kind::Utc) return *this;
    std::tm t = ToTm(*this);
    int64_t ms = static_cast<int64_t>(mktime(&t)) * 1000 + millisecond;
    return FromEpochMsUtc(ms);
}

DateTime DateTime::AddSeconds(double seconds) const {
    // Wall-clock arithmetic, as a calendar would count it.
    int64_t ms = WallClockMs() + static_cast<int64_t>(std::llround(seconds * 1000.0));
    // Used only to carry overflow between fields: 23:59:59 plus 2 seconds becomes 00:00:01 of the
    // next day. The real kind is put back afterwards.
    DateTime out = FromEpochMsUtc(ms);
    out.kind = kind;
    return out;
}
