#pragma once
#include <functional>
#include <string>
#include <string_view>

// The platform log. Runtime faults are written here once, with where they happened; players
// never see it. Tests may install a sink to read what was logged.
class Log {
public:
    enum class Level { Info, Warning, Error };
    using Sink = std::function<void(Level, const std::string&)>;

    static void Info(std::string_view where, std::string_view message);
    static void Warning(std::string_view where, std::string_view message);
    static void Error(std::string_view where, std::string_view message);
    // Logs only the first time this key is seen in the run.
    static void WarningOnce(std::string_view key, std::string_view where, std::string_view message);

    // Replaces the sink (stderr by default); an empty sink restores stderr. Returns the old one.
    static Sink SetSink(Sink sink);
    static void SetQuiet(bool quiet);  // drops Info lines (tests)
};

// Programmer misuse: stops with a message that names the mistake.
#define NM_ASSERT(cond, msg)                                                            \
    do {                                                                                \
        if (!(cond)) ::NmAssertFailed(#cond, msg, __FILE__, __LINE__);                  \
    } while (0)
[[noreturn]] void NmAssertFailed(const char* cond, std::string_view msg, const char* file, int line);
