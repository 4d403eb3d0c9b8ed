#include "BotPlay.h"

#include "ContentPacker.h"
#include "PreparedTree.h"
#include "engine/meta/Json.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

extern char** environ;

namespace pack {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStartUp =
    "until-top UIBasePopup 60\ntap UIBasePopup/Root/YesNo/BtnYes\nuntil-top UISocialDialog 15\n"
    "tap UISocialDialog/Root/BtnCancel\nuntil-top UITitle 5\ntap UITitle/Root/Buttons/BtnGuest\n"
    "until-top UIBasePopup 5\ntap UIBasePopup/Root/YesNo/BtnYes\nuntil-top UIEntryPopup 30\n"
    "on-top UIInterstitialAd UIInterstitialAd/Root/BtnClose\non-top UIShopSpecialPopup UIShopSpecialPopup/Root/BtnClose\n"
    "on-top UIReviewPopup UIReviewPopup/Root/BtnNo\n";
constexpr float kVideoSeconds = 1;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs argv with stdout and stderr to `log`; the exit code, or -1 when it did not run.
int Spawn(const std::vector<std::string>& args, const std::string& log) {
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

std::string LastLineWith(const std::string& text, const std::string& what) {
    std::istringstream in(text);
    std::string line, found;
    while (std::getline(in, line))
        if (line.find(what) != std::string::npos) found = line;
    return found;
}

}  // namespace

std::string BotPlay::Script(const ContentTree& tree, const Route& route) {
    std::ostringstream s;
    s << "# route " << route.number << "\n" << kStartUp;
    bool named = false, pictureSeen = false;
    size_t next = 0;  // next choice of the route
    int lastDirection = 0;
    std::set<int> linked;
    for (const RouteChoice& c : route.choices)
        for (const auto& r : tree.selects.rows)
            if (r.data.SELECT_INDEX == c.selectIndex && r.data.DIR_INDEX) linked.insert(r.data.DIR_INDEX);
    for (size_t i = 0; i < route.lines.size(); ++i) {
        auto [direction, line] = route.lines[i];
        if (direction != lastDirection && lastDirection != 0) {
            // The episode before has ended: a linked direction plays on by itself, the next
            // episode or the ending starts from the lobby.
            s << "skip-line\n";
            if (!linked.count(direction)) s << "until-top UILobby 60\ntap UILobby/Root/BtnPlay\n";
        }
        lastDirection = direction;
        s << "until-line " << direction << " " << line << "\n";
        const DIRECTION_SEQ_DATA* d = tree.Direction(direction);
        const Episode* ep = d ? tree.EpisodeOf(*d) : nullptr;
        if (!named && ep && ep->Text(line).find("{0}") != std::string::npos) {
            s << "until-top UIInputNickName 5\nframes 10\ntap UIInputNickName/Root/Input\ntype 하나\nframes 2\n"
                 "tap UIInputNickName/Root/BtnSubmit\n";
            named = true;
        }
        while (next < route.choices.size() && route.choices[next].direction == direction && route.choices[next].line == line) {
            const RouteChoice& c = route.choices[next++];
            if (c.picture && !pictureSeen) {
                // The first picture choice gives its tutorial reward first.
                s << "until-top UIBasePopup 10\ntap UIBasePopup/Root/BtnConfirm\n";
                pictureSeen = true;
            }
            if (c.timeOut) {
                s << "read-to-choice\nwait 3\n";
                continue;
            }
            s << "choose " << c.option << "\n";
            if (c.price) s << "frames 30\nchoose " << c.option << "\n";
            if (c.advertisement) s << "wait " << kVideoSeconds + 1 << "\ntap AdVideo/Root/BtnClose\n";
        }
    }
    // A bad ending asks whether to watch a video to go on; the record holds it by then.
    if (route.badEnding) s << "skip-line\nuntil-top UIBasePopup 10\nframes 60\n";
    else s << "skip-line\nuntil-top UILobby 120\nframes 30\n";
    return s.str();
}

std::vector<const Route*> BotPlay::Cover(const RouteList& list) {
    std::set<std::string> left;
    auto keys = [](const Route& r) {
        std::set<std::string> k;
        for (const RouteChoice& c : r.choices) k.insert("c" + std::to_string(c.selectIndex));
        if (r.ending) k.insert("e" + std::to_string(r.ending));
        if (r.badEnding) k.insert("b" + std::to_string(r.badEnding));
        for (auto [d, l] : r.lines) k.insert("l" + std::to_string(d) + ":" + std::to_string(l));
        return k;
    };
    for (const Route& r : list.routes)
        if (!r.sideStory && r.earlier.empty())
            for (const auto& k : keys(r)) left.insert(k);
    std::vector<const Route*> chosen;
    while (!left.empty()) {
        const Route* best = nullptr;
        size_t gain = 0;
        for (const Route& r : list.routes) {
            if (r.sideStory || !r.earlier.empty()) continue;
            size_t g = 0;
            for (const auto& k : keys(r)) g += left.count(k);
            if (g > gain) best = &r, gain = g;
        }
        if (!best) break;
        for (const auto& k : keys(*best)) left.erase(k);
        chosen.push_back(best);
    }
    return chosen;
}

int BotPlay::Run(const Options& o, std::ostream& out) {
    Diagnostics diag;
    auto prepared = PreparedTree::Prepare(o.source, diag);
    if (!prepared) {
        out << diag.Format(o.source);
        return 2;
    }
    ContentTree tree = ContentTree::Load(prepared->Root(), diag);
    if (!diag.Empty()) {
        out << prepared->Remap(diag).Format(o.source);
        return 2;
    }
    RouteList list = Routes::List(tree);
    std::error_code ec;
    fs::remove_all(o.work, ec);
    fs::create_directories(o.work);
    ContentPacker::Options po;
    po.sources = {prepared->Root()};
    po.sources.insert(po.sources.end(), o.art.begin(), o.art.end());
    po.out = o.work + "/content";
    po.version = 1;
    std::string error;
    if (!ContentPacker::Build(po, &error)) {
        out << "botplay: the content does not pack: " << error << "\n";
        return 1;
    }
    std::vector<const Route*> routes = Cover(list);
    std::vector<Result> results(routes.size());
    std::atomic<size_t> nextJob{0};
    auto worker = [&] {
        for (size_t i; (i = nextJob++) < routes.size();) {
            const Route& r = *routes[i];
            Result& res = results[i];
            res.route = r.number;
            std::string dir = o.work + "/route-" + std::to_string(r.number);
            fs::create_directories(dir + "/data");
            std::ofstream(dir + "/data/settings.json") << R"({"AD_SIMULATION":{"VIDEO_SECONDS":)" << kVideoSeconds << "}}";
            std::ofstream(dir + "/script.txt") << Script(tree, r);
            int rc = Spawn({o.client, "--headless", "--data-dir", dir + "/data", "--content-root", o.work + "/content",
                            "--input-script", dir + "/script.txt", "--screenshot-dir", dir},
                           dir + "/client.log");
            if (rc != 0) {
                std::string why = LastLineWith(ReadAll(dir + "/client.log"), "input script line");
                res.why = why.empty() ? "the client exited with " + std::to_string(rc) : why;
                continue;
            }
            Json account = Json::parse(ReadAll(dir + "/data/account.json"), nullptr, false);
            std::string uid = account.is_object() ? account.value("uid", "") : "";
            if (uid.empty() || Spawn({o.server, "admin", "--db", "sqlite:" + dir + "/data/server/nightmark.db", "show-user", uid},
                                     dir + "/record.json") != 0) {
                res.why = "the server's record could not be read";
                continue;
            }
            Json record = Json::parse(ReadAll(dir + "/record.json"), nullptr, false);
            std::string text = record.dump();
            if (r.ending) {
                const Json& done = record["SYNTHESIS"]["COMPLETE_STORY"];
                res.ok = done.is_object() && done.contains(std::to_string(r.ending));
                if (!res.ok) res.why = "the server's record does not hold ending " + std::to_string(r.ending);
            } else {
                res.ok = text.find(std::to_string(r.badEnding)) != std::string::npos;
                if (!res.ok) res.why = "the server's record does not hold bad ending " + std::to_string(r.badEnding);
            }
        }
    };
    std::vector<std::thread> pool;
    for (int j = 0; j < std::max(1, o.jobs); ++j) pool.emplace_back(worker);
    for (auto& t : pool) t.join();

    // Coverage of what the passed routes showed.
    std::set<std::pair<int, int>> allLines, shownLines;
    std::set<int> allChoices, taken, allEndings, endings, allBad, bad, allSide, side;
    for (const Route& r : list.routes) {
        allLines.insert(r.lines.begin(), r.lines.end());
        for (const RouteChoice& c : r.choices) allChoices.insert(c.selectIndex);
        if (r.ending) allEndings.insert(r.ending);
        if (r.badEnding) allBad.insert(r.badEnding);
        if (r.sideStory) allSide.insert(r.sideStory);
    }
    int failed = 0;
    for (size_t i = 0; i < routes.size(); ++i) {
        const Route& r = *routes[i];
        if (!results[i].ok) {
            ++failed;
            out << "route " << r.number << " FAILED: " << results[i].why << "\n";
            continue;
        }
        shownLines.insert(r.lines.begin(), r.lines.end());
        for (const RouteChoice& c : r.choices) taken.insert(c.selectIndex);
        if (r.ending) endings.insert(r.ending);
        if (r.badEnding) bad.insert(r.badEnding);
    }
    auto row = [&](const char* what, size_t have, size_t all) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "  %-22s %5zu / %-5zu %5.1f%%\n", what, have, all, all ? 100.0 * static_cast<double>(have) / static_cast<double>(all) : 100.0);
        out << buf;
    };
    out << "botplay: " << routes.size() - failed << " of " << routes.size() << " route(s) played to their end (" << list.routes.size()
        << " routes in all)\n";
    row("lines shown", shownLines.size(), allLines.size());
    row("choices taken", taken.size(), allChoices.size());
    row("endings reached", endings.size(), allEndings.size());
    row("bad endings reached", bad.size(), allBad.size());
    row("side stories played", side.size(), allSide.size());
    bool uncovered = false;
    auto never = [&](const std::string& what, const auto& all, const auto& have, auto name) {
        for (const auto& x : all)
            if (!have.count(x)) {
                out << "  never " << what << ": " << name(x) << "\n";
                uncovered = true;
            }
    };
    never("shown", allLines, shownLines, [](auto p) { return "line " + std::to_string(p.second) + " of direction " + std::to_string(p.first); });
    never("taken", allChoices, taken, [](int c) { return "choice " + std::to_string(c); });
    never("reached", allEndings, endings, [](int e) { return "ending " + std::to_string(e); });
    never("reached", allBad, bad, [](int e) { return "bad ending " + std::to_string(e); });
    never("played", allSide, side, [](int e) { return "side story " + std::to_string(e); });
    return failed || uncovered ? 1 : 0;
}

}  // namespace pack
