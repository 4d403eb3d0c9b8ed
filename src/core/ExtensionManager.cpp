/*
 * Small helpers for slash-separated text and epoch times; DateTime does the conversions.
 */
#include "core/ExtensionManager.h"

std::string ExtensionManager::AppendLastSlash(std::string_view text) {
    if (text.empty()) return {};
    if (text.back() == '/') return std::string(text);
    return std::string(text) + "/";
}

// "a/b.png" gives "b.png", and a trailing slash gives empty text.
std::string ExtensionManager::LastOfSlashString(std::string_view text) {
    size_t slash = text.rfind('/');
    return std::string(slash == std::string_view::npos ? text : text.substr(slash + 1));
}

// On a device at UTC+9, 1970-01-01 00:00 UTC gives 32400000.
int64_t ExtensionManager::ParseToEpoch(const DateTime& date) { return date.ToLocalTime().WallClockMs(); }

DateTime ExtensionManager::ParseToLocalTime(int64_t ms) { return DateTime::FromEpochMsUtc(ms); }
