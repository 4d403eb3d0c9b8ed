#pragma once
#include <filesystem>
#include <string>
#include <vector>

// Reads the quoted #include lines of src/, server/ and tools/ under a source root.
//
// Layers from the bottom: cli, engine/meta, shared, engine, platform, core, data, net, content,
// story, services, screens, app. A file may include its own layer and those below it. The
// server sits on shared, meta and cli only; the tools may use any layer of src/, not the
// server; only app (the client's start, which embeds the server) includes the server.
struct IncludeReport {
    std::vector<std::string> upward;      // "file:line: core may not include story (src/story/X.h)"
    std::vector<std::string> fileCycles;  // headers that include each other, as a path
    // Groups of components (a header and its source file, dir/Name) that use each other
    // through any of their files, as "a, b, c" in name order.
    std::vector<std::string> componentCycles;
    // Files under src/ in no layer: a new folder that has to be given its place.
    std::vector<std::string> unplaced;
};

IncludeReport CheckIncludeLayers(const std::filesystem::path& root);
