/*
 * Builds each log line as "[ where ] message" and passes it to the installed sink, or to stderr
 * when there is none. One mutex covers the sink and the keys already warned about. Failed
 * assertions bypass both and abort.
 */
#include "engine/Log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

namespace {
std::mutex g_Mutex;
Log::Sink g_Sink;
bool g_Quiet = false;

void Write(Log::Level level, std::string_view where, std::string_view message) {
    std::string line = "[ " + std::string(where) + " ] " + std::string(message);
    // The lock is held while the sink runs and is not recursive, so a sink must not log or call
    // SetSink.
    std::lock_guard lock(g_Mutex);
    if (g_Sink) {
        g_Sink(level, line);
        return;
    }
    // Reached only without a sink: a sink receives Info lines even in quiet mode.
    if (level == Log::Level::Info && g_Quiet) return;
    const char* tag = level == Log::Level::Error ? "error" : level == Log::Level::Warning ? "warning" : "info";
    std::fprintf(stderr, "%s: %s\n", tag, line.c_str());
}
}  // namespace

void Log::Info(std::string_view where, std::string_view message) { Write(Level::Info, where, message); }
void Log::Warning(std::string_view where, std::string_view message) { Write(Level::Warning, where, message); }
void Log::Error(std::string_view where, std::string_view message) { Write(Level::Error, where, message); }

void Log::WarningOnce(std::string_view key, std::string_view where, std::string_view message) {
    static std::set<std::string, std::less<>> seen;
    {
        // This scope releases the mutex before Write locks it again, which would otherwise
        // deadlock.
        std::lock_guard lock(g_Mutex);
        if (!seen.emplace(key).second) return;
    }
    Write(Level::Warning, where, message);
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(g_Mutex);
    Sink old = std::move(g_Sink);
    g_Sink = std::move(sink);
    return old;
}

void Log::SetQuiet(bool quiet) { g_Quiet = quiet; }

void NmAssertFailed(const char* cond, std::string_view msg, const char* file, int line) {
    std::fprintf(stderr, "assertion failed: %s (%s) at %s:%d\n", std::string(msg).c_str(), cond, file, line);
    std::abort();
}
