#pragma once
// The client's command line.
#include <optional>
#include <string>

struct ClientOptions {
    bool headless = false;
    bool silent = false;
    bool logTimings = false;
    std::optional<long> frames;
    float dt = 1.0f / 60;
    float windowScale = 0;
    std::string dataDir, inputScript, screenshotDir, font, resources;
    std::string server, contentRoot, settings;
    std::string play, story;  // a writer's preview: where to start, the tree to read
    bool watch = false;
};

// Fills `o` from the command line: nothing when the client goes on, else the code to exit with
// (0 after --help or --version, 2 after a bad command line, said on stderr).
std::optional<int> ParseCommandLine(int argc, const char* const* argv, ClientOptions& o);
