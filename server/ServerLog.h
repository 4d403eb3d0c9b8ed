#pragma once
#include <string_view>

// The server's log (stderr). Runtime faults are written once with where they happened.
class ServerLog {
public:
    static void Info(std::string_view where, std::string_view message);
    static void Warning(std::string_view where, std::string_view message);
    static void Error(std::string_view where, std::string_view message);
    static void SetQuiet(bool quiet);  // drops Info and Warning lines (tests, benchmarks)
};
