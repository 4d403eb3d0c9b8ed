/*
 * Plays a story direction from a source tree on disk, moved along by Update once a frame. Load
 * runs on a worker thread and hands back a Snapshot; Take publishes its texts in m_Files, where
 * the override set by the constructor finds them. Play starts once the lobby is up and a first
 * load has succeeded, whichever comes last. After that, with watch on, each changed snapshot
 * reloads the tables and replays the current line. Once m_sError is set, Update goes no further
 * than collecting a finished load.
 */
#include "StoryPreview.h"

#include "PreparedTree.h"
#include "core/GameManager.h"
#include "core/UtilManager.h"
#include "engine/Log.h"
#include "story/ScriptAutomation.h"
#include "story/ScriptManager.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
namespace fs = std::filesystem;
constexpr const char* kWhere = "StoryPreview";
constexpr double kLOOK_SECONDS = 0.5;  // how often the files are looked at with --watch

// The first start's questions answered as a guest would; a returning guest signs in by itself.
constexpr const char* kSIGN_IN =
    "on-top UIBasePopup UIBasePopup/Root/YesNo/BtnYes\n"
    "on-top UISocialDialog UISocialDialog/Root/BtnCancel\n"
    "on-top UITitle UITitle/Root/Buttons/BtnGuest\n"
    "wait 86400\n";

std::string TopLayer() {
    if (!GameManager::HasInstance()) return {};
    ZpLayer* top = GameManager::Instance()->GetTopLayer();
    return top ? std::string(top->GetTypeName()) : std::string();
}

// Accepts only a whole number above 0 that fills the entire text. "12x" fails because parsing
// stops before the x; "", "0", "-3", "+5" and a value too large for int are refused too.
std::optional<int> Whole(std::string_view text) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v <= 0) return std::nullopt;
    return v;
}
}  // namespace

std::optional<StoryPreview::Options> StoryPreview::ParsePlace(const std::string& place, std::string& error) {
    Options o;
    size_t colon = place.find(':');
    auto direction = Whole(std::string_view(place).substr(0, colon));
    auto line = colon == std::string::npos ? std::optional<int>(1) : Whole(std::string_view(place).substr(colon + 1));
    if (!direction || !line) {
        error = "--play takes DIRECTION[:LINE], e.g. 104 or 104:12";
        return std::nullopt;
    }
    o.direction = *direction;
    o.line = *line;
    return o;
}

StoryPreview::StoryPreview(Options options, ScriptedInput& input)
    : m_Options(std::move(options)), m_SignIn(input, {&TopLayer, nullptr, nullptr}),
      m_Files(std::make_shared<std::map<std::string, std::string>>()) {
    m_SignIn.LoadText(kSIGN_IN);
    // The story tables come from the tree on disk; pictures and sounds still from the packages.
    std::weak_ptr<std::map<std::string, std::string>> files = m_Files;
    // The weak pointer lets the override outlive the preview without keeping the map alive or
    // reading a destroyed one. Until the first load is taken the map is empty, so every lookup
    // gives nullopt.
    UtilManager::SetBundleTextOverride([files](kBUNDLE bundle, const std::string& path) -> std::optional<std::string> {
        auto map = files.lock();
        if (!map || bundle != kBUNDLE::Scripts) return std::nullopt;
        auto it = map->find(path);
        if (it == map->end()) return std::nullopt;
        return it->second;
    });
    m_LastLook = std::chrono::steady_clock::now();
    m_Pending = std::async(std::launch::async, &StoryPreview::Load, m_Options.source, Stamps{});
}

StoryPreview::~StoryPreview() {
    // The override goes first, so no lookup comes here during the wait. A running load cannot be
    // cut short, so closing waits for it to end.
    UtilManager::SetBundleTextOverride(nullptr);
    if (m_Pending.valid()) m_Pending.wait();
}

std::optional<StoryPreview::Snapshot> StoryPreview::Load(const std::string& source, const Stamps& seen) {
    Snapshot s;
    std::error_code ec;
    // The error_code forms are used throughout, and the loop is written out because a range-for
    // would advance with a throwing ++. An exception here would resurface in Update at
    // m_Pending.get().
    for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        auto time = fs::last_write_time(it->path(), ec).time_since_epoch().count();
        s.stamps[it->path().string()] = {static_cast<int64_t>(time), it->file_size(ec)};
    }
    // Compares the whole map, so an added, removed or renamed file counts as a change just as a
    // new time or size does. nullopt tells Update there is nothing to take.
    if (s.stamps == seen) return std::nullopt;
    pack::Diagnostics diag;
    auto tree = pack::PreparedTree::Prepare(source, diag);
    if (!tree) {
        s.problems = diag.Format(source);
        return s;
    }
    fs::path scripts = fs::path(tree->Root()) / "Scripts";
    for (auto it = fs::recursive_directory_iterator(scripts, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // The key is the path the bundle lookup asks for, with forward slashes on every platform:
        // a/b.txt inside the folder becomes "Scripts/a/b.txt".
        s.files["Scripts/" + fs::relative(it->path(), scripts, ec).generic_string()] = text.str();
    }
    if (s.files.empty()) s.problems = source + ": has no Scripts folder of story tables\n";
    return s;
}

void StoryPreview::Take(Snapshot snapshot) {
    // Kept even when the tree has problems, so a broken tree is reported once and not compiled
    // again until a file changes.
    m_Stamps = std::move(snapshot.stamps);
    if (!snapshot.problems.empty()) {
        // The writer sees what is wrong; the story on screen stays as it was.
        std::fprintf(stderr, "%s", snapshot.problems.c_str());
        if (!m_bLoaded) m_sError = "the story at " + m_Options.source + " cannot be read";
        return;
    }
    *m_Files = std::move(snapshot.files);
    // Remembers whether an earlier load had succeeded. The first one only fills the map and leaves
    // playing to Start; a later one goes on to replay.
    bool reload = m_bLoaded;
    m_bLoaded = true;
    if (!reload || !m_bStarted || !ScriptManager::HasInstance()) return;
    ScriptManager* director = ScriptManager::Instance();
    auto place = ScriptAutomation::Place();
    int direction = place ? place->direction : m_Options.direction, line = place ? place->line : m_Options.line;
    Log::Info(kWhere, "story files changed: line " + std::to_string(line) + " of direction " + std::to_string(direction) + " again");
    director->ReloadTables();
    if (!director->PlayPreview(direction, line)) m_sError = "direction " + std::to_string(direction) + " is gone from the story";
}

void StoryPreview::Start() {
    GameManager* gm = GameManager::Instance();
    // A new player's caution notice would start the prologue by itself.
    if (gm->HasKeyTypeName("UICaution")) gm->PopTypeName("UICaution");
    if (ZpObject* lobby = gm->FindTypeName("UILobby")) lobby->Hide();
    ScriptManager* director = ScriptManager::Instance();
    // The director may have read its tables before the tree's texts were in the map, so they are
    // read again before playing.
    director->ReloadTables();
    if (!director->PlayPreview(m_Options.direction, m_Options.line))
        m_sError = "the story has no direction or ending " + std::to_string(m_Options.direction);
    m_bStarted = true;
}

void StoryPreview::Update() {
    // A wait of zero seconds only polls, so a slow compile does not hold up the frame. get()
    // empties the future, which lets the next look begin.
    if (m_Pending.valid() && m_Pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        if (auto snapshot = m_Pending.get()) Take(std::move(*snapshot));
        // Counted from the end of a load, not its start, so a compile longer than the interval is
        // not followed at once by another.
        m_LastLook = std::chrono::steady_clock::now();
    }
    if (Failed()) return;
    if (!m_bStarted) {
        // Signed in once the director and the lobby are there.
        bool signedIn = ScriptManager::HasInstance() && GameManager::HasInstance() && GameManager::Instance()->HasKeyTypeName("UILobby");
        if (!signedIn) {
            if (m_SignIn.Step(0) == InputScript::Status::Failed) m_sError = m_SignIn.Error();
            return;
        }
        if (m_bLoaded) Start();
        return;
    }
    // Only one load runs at a time. std::async copies the source and the stamps, so the worker
    // shares no member with the frame.
    if (m_Options.watch && !m_Pending.valid() &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_LastLook).count() >= kLOOK_SECONDS)
        m_Pending = std::async(std::launch::async, &StoryPreview::Load, m_Options.source, m_Stamps);
}
