#pragma once
#include "engine/InputScript.h"

#include <chrono>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>

// A writer's preview (--play DIRECTION[:LINE], --watch): signs in as a local guest, plays the
// direction from that line with the story tables of a source tree on disk (story scripts are
// compiled first), and with watch on reloads them when a file changes and plays the line on
// screen again. Compiling and the look at the files run off the frame.
class StoryPreview {
public:
    struct Options {
        std::string source;  // a content source tree: story scripts or tables
        int direction = 0;
        int line = 1;
        bool watch = false;
    };
    // "104" or "104:12"; nullopt (with `error`) for anything else.
    static std::optional<Options> ParsePlace(const std::string& place, std::string& error);

    StoryPreview(Options options, ScriptedInput& input);
    ~StoryPreview();
    // Once before each frame.
    void Update();
    bool Failed() const { return !m_sError.empty(); }
    const std::string& Error() const { return m_sError; }

private:
    using Stamps = std::map<std::string, std::pair<int64_t, uintmax_t>>;  // path -> (mtime, size)
    struct Snapshot {
        Stamps stamps;
        std::map<std::string, std::string> files;  // "Scripts/…" -> text
        std::string problems;                      // why the tree did not compile; files empty then
    };
    // Off the frame: looks at the tree and, when it differs from `seen`, reads it again.
    static std::optional<Snapshot> Load(const std::string& source, const Stamps& seen);
    void Take(Snapshot snapshot);
    void Start();

    Options m_Options;
    InputScript m_SignIn;
    std::shared_ptr<std::map<std::string, std::string>> m_Files;
    Stamps m_Stamps;
    std::future<std::optional<Snapshot>> m_Pending;
    std::chrono::steady_clock::time_point m_LastLook;
    bool m_bStarted = false, m_bLoaded = false;
    std::string m_sError;
};
