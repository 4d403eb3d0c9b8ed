#pragma once
// What every Nightmark program's command line has in common: --help and --version, and one
// meaning for the exit code (0 done, 1 the job failed, 2 the command line is wrong).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace cli {

constexpr int kFAILED = 1;
constexpr int kBAD_USAGE = 2;

// --version, the last of a repeated option wins (as the hand-written parsers did), and the
// exit codes in every --help.
inline void Setup(CLI::App& app) {
    app.set_version_flag("--version", std::string(app.get_name()) + " " NM_VERSION, "Print the version and exit");
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.footer("Exit status: 0 done, 1 the job failed, 2 bad command line.");
}

// Parses the command line: nothing when the program goes on, else the code to exit with (0
// after --help or --version, 2 after a bad command line, with the reason on stderr).
inline std::optional<int> Parse(CLI::App& app, int argc, const char* const* argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kBAD_USAGE;
    }
    return std::nullopt;
}

// A command line CLI11 accepts but the program cannot use: said like CLI11's own errors.
inline int UsageError(const CLI::App& app, const std::string& why) {
    std::fprintf(stderr, "%s: %s\nRun with --help for more information.\n", app.get_name().c_str(), why.c_str());
    return kBAD_USAGE;
}

// A number above 0 and at most `max`, as an option's check.
inline CLI::Validator PositiveUpTo(int max) {
    return CLI::Validator(
        [max](std::string& text) -> std::string {
            char* end = nullptr;
            double v = std::strtod(text.c_str(), &end);
            if (text.empty() || *end || !(v > 0 && v <= max)) return "takes a positive number up to " + std::to_string(max);
            return {};
        },
        "(0," + std::to_string(max) + "]");
}

}  // namespace cli
