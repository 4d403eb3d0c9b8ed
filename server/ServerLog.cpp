/*
 * Writes log lines as "level [ where ] message" to stderr; one quiet flag drops info and warning
 * lines but lets errors through.
 */
#include "ServerLog.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace {
std::mutex g_Mutex;
std::atomic<bool> g_Quiet{false};

void Write(const char* level, std::string_view where, std::string_view message) {
    std::string line = std::string(level) + " [ " + std::string(where) + " ] " + std::string(message) + "\n";
    // The line is built before the lock is taken, which is held only for the write and keeps lines
    // of several threads apart.
    std::lock_guard lock(g_Mutex);
    std::fputs(line.c_str(), stderr);
}
}  // namespace

void ServerLog::Info(std::string_view where, std::string_view message) {
    if (!g_Quiet) Write("info", where, message);
}
void ServerLog::Warning(std::string_view where, std::string_view message) {
    if (!g_Quiet) Write("warning", where, message);
}
void ServerLog::Error(std::string_view where, std::string_view message) { Write("error", where, message); }
void ServerLog::SetQuiet(bool quiet) { g_Quiet = quiet; }
