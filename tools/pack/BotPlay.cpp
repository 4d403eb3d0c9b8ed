/*
 * Plays the story's routes through the real client and server and reports what was shown. Run()
 * prepares and packs the content, has Cover() group the routes into plans (one plan is one player,
 * its legs played in order), and lets a pool of threads play them. For each plan ScriptWriter
 * turns the legs into an input script, the client runs it, and the server's record is then asked
 * whether the endings were stored. Plans point into the RouteList, which must outlive them and not
 * change. Coverage is counted after the threads are joined, from the plans that passed.
 */
#include "BotPlay.h"

#include "AssetRefs.h"
#include "ContentPacker.h"
#include "PreparedTree.h"
#include "core/Constants.h"
#include "StoryWalker.h"
#include "engine/meta/Json.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

// Handed to posix_spawn so that the client and the server tool inherit this process's environment.
extern char** environ;

namespace pack {
namespace {

namespace fs = std::filesystem;

// Played once per player, before the first leg: it answers the opening windows, enters as a guest,
// and pairs three windows that may come up with the button that closes each.
constexpr const char* kStartUp =
    "until-top UIBasePopup 60\ntap UIBasePopup/Root/YesNo/BtnYes\nuntil-top UISocialDialog 15\n"
    "tap UISocialDialog/Root/BtnCancel\nuntil-top UITitle 5\ntap UITitle/Root/Buttons/BtnGuest\n"
    "until-top UIBasePopup 5\ntap UIBasePopup/Root/YesNo/BtnYes\nuntil-top UIEntryPopup 30\n"
    "on-top UIInterstitialAd UIInterstitialAd/Root/BtnClose\non-top UIShopSpecialPopup UIShopSpecialPopup/Root/BtnClose\n"
    "on-top UIReviewPopup UIReviewPopup/Root/BtnNo\n";
// Used twice, and both must agree: it is written to the player's settings as the video's length,
// and the script waits one second longer before it closes the video.
constexpr float kVideoSeconds = 1;

// A file that cannot be opened reads as an empty string, which callers see as a log without
// matches or as JSON that does not parse.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs argv with stdout and stderr to `log`; the exit code, or -1 when it did not run.
int Spawn(const std::vector<std::string>& args, const std::string& log) {
    std::vector<char*> argv;
    // posix_spawn wants writable char pointers, so argv points into this copy. The copy must not
    // be changed or destroyed before the spawn.
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The order matters: descriptor 1 is opened on the log first, then 2 is made a duplicate of
    // it. Both streams then share one file position and do not overwrite each other.
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = 0;
    // argv[0] is used as a path as it stands; posix_spawn does not search PATH.
    int rc = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A child ended by a signal gives 128 plus the signal number, as shells do: signal 9 becomes
    // 137. It can thus not be mistaken for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// Returns the last match because a log may hold several; an empty string means none.
std::string LastLineWith(const std::string& text, const std::string& what) {
    std::istringstream in(text);
    std::string line, found;
    while (std::getline(in, line))
        if (line.find(what) != std::string::npos) found = line;
    return found;
}


// Writes one player's script, leg after leg, remembering what the player has done once for
// ever (the name, the picture tutorial, the keys' mail, the side stories bought).
class ScriptWriter {
public:
    explicit ScriptWriter(const ContentTree& tree) : m_Tree(tree) {}

    std::string Write(const BotPlay::Plan& plan, std::vector<int>* legLines) {
        m_Out << "# route";
        for (const Route* r : plan.legs) m_Out << " " << r->number;
        m_Out << "\n" << kStartUp;
        for (size_t i = 0; i < plan.legs.size(); ++i) {
            if (legLines) legLines->push_back(LineCount() + 1);
            const Route& r = *plan.legs[i];
            m_Out << "# route " << r.number << "\n";
            // The keys are those of the whole plan, not of this leg, because the mail is claimed a
            // single time.
            if (r.sideStory) Side(r, plan.Keys(m_Tree));
            else Main(r, i == 0);
        }
        return m_Out.str();
    }

private:
    // Counts line ends in what has been written so far; each command ends with one, so the next
    // line's number is this plus 1.
    int LineCount() const {
        std::string text = m_Out.str();
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }

    void Main(const Route& route, bool first) {
        // Directions that a choice on this route leads to directly. Reaching one of them does not
        // pass through the lobby.
        std::set<int> linked;
        for (const RouteChoice& c : route.choices)
            for (const auto& r : m_Tree.selects.rows)
                if (r.data.SELECT_INDEX == c.selectIndex && r.data.DIR_INDEX) linked.insert(r.data.DIR_INDEX);
        // Only a new player's first story starts by itself (after the caution screen).
        // The lobby takes no touch in its first half second.
        if (!first) m_Out << "frames 40\ntap UILobby/Root/BtnPlay\n";
        // 0 stands for no direction yet, so the first line of the route is not taken for a change
        // of episode.
        int lastDirection = 0;
        // The lines are taken in the route's order, and a change of direction marks the end of an
        // episode.
        for (auto [direction, line] : route.lines) {
            if (direction != lastDirection && lastDirection != 0) {
                // The episode before has ended: a linked direction plays on by itself, the next
                // episode or the ending starts from the lobby.
                m_Out << "skip-line\n";
                // Tapping Play after a linked direction would wait for a lobby that does not come,
                // so this is written just for directions outside the set.
                if (!linked.count(direction)) m_Out << "until-top UILobby 60\nframes 40\ntap UILobby/Root/BtnPlay\n";
                // A player with a happy and a normal ending behind her chooses the hidden one.
                if (!route.earlier.empty() && direction == route.ending)
                    m_Out << "until-top UIBasePopup 30\nframes 30\ntap UIBasePopup/Root/BtnConfirm\nframes 30\n"
                             "tap UIEndingSelector/Root/True\n";
            }
            lastDirection = direction;
            Line(route, direction, line);
        }
        // What the tables promise comes next; the client shows whether it does.
        if (route.deadEnd) m_Out << "skip-line\nuntil-line " << route.deadEnd << " 1 10\n";
        // A bad ending asks whether to watch a video to go on; the record holds it by then.
        // A bad ending shows its card first (it takes a touch once its prompt is up), then asks
        // whether to watch a video to go on; the record holds it by then.
        if (route.badEnding)
            m_Out << "skip-line\nuntil-top UIBadEndCard 10\nframes 90\ntap UIBadEndCard/Dim\nuntil-top UIBasePopup 10\nframes 60\n";
        else m_Out << "skip-line\nuntil-top UILobby 120\nframes 30\n";
    }

    // From the lobby: the keys' mail claimed once, the story bought once, then played.
    void Side(const Route& route, int keys) {
        m_Out << "frames 40\n";
        // Without keys to claim there is no mail to open. Once claimed, later side stories of this
        // player skip the mailbox.
        if (keys > 0 && !m_bKeysClaimed) {
            m_Out << "tap UILobby/Root/Menu/BtnMail\nuntil-top UIMail 10\nframes 40\ntap UIMail/Root/BtnObtainAll\n"
                     "until-top UIMailPopup 10\nframes 10\ntap UIMailPopup/Root/BtnConfirm\nframes 60\n"
                     "tap UIMail/Header/BtnClose\nuntil-top UILobby 10\nframes 30\n";
            m_bKeysClaimed = true;
        }
        // The list's entries are named by position among the side stories, counted from 0 in table
        // order. The story with two side stories before it gets slot 2 and the name "002".
        int slot = 0;
        for (const auto& r : m_Tree.directions.rows) {
            if (r.data.INDEX == route.sideStory) break;
            if (r.data.TYPE == kSideStory) ++slot;
        }
        char name[16];
        std::snprintf(name, sizeof name, "%03d", slot);
        m_Out << "tap UILobby/Root/Menu/BtnSideStory\nuntil-top UISideStory 10\nframes 20\ntap UISideStory/Root/ScrollView/Grid/" << name
              << "/Thumbnail\nuntil-top UISideStoryPopup 10\nframes 20\n";
        // insert() reports true the first time a story is seen, so a second route through the same
        // side story goes straight to Play.
        if (m_Bought.insert(route.sideStory).second)
            m_Out << "tap UISideStoryPopup/Root/BtnBuy\nuntil-top UIBasePopup 10\ntap UIBasePopup/Root/YesNo/BtnYes\n"
                     "until-top UISideStoryPopup 10\nframes 60\n";
        m_Out << "tap UISideStoryPopup/Root/BtnPlay\n";
        for (auto [direction, line] : route.lines) Line(route, direction, line);
        m_Out << "skip-line\nuntil-top UILobby 120\nframes 30\n";
    }

    // Waits for the line, names the heroine the first time she is named, takes the choices it opens.
    void Line(const Route& route, int direction, int line) {
        m_Out << "until-line " << direction << " " << line << "\n";
        const BASE_DIRECTION_SEQ_DATA* d = m_Tree.Direction(direction);
        // An ending's index is looked up in its own table when the directions do not have it.
        // Without a row there is no episode, and the name check below is skipped.
        if (!d)
            for (const auto& e : m_Tree.endings.rows)
                if (e.data.INDEX == direction) d = &e.data;
        const Episode* ep = d ? m_Tree.EpisodeOf(*d) : nullptr;
        // "{0}" in the text is where the player's name goes. The first line that has it brings up
        // the name window, which must be answered before the choices of that line.
        if (!m_bNamed && ep && ep->Text(line).find("{0}") != std::string::npos) {
            m_Out << "until-top UIInputNickName 5\nframes 10\ntap UIInputNickName/Root/Input\ntype 하나\nframes 2\n"
                     "tap UIInputNickName/Root/BtnSubmit\n";
            m_bNamed = true;
        }
        // A choice belongs to the line that opens it, so both direction and line must match.
        for (const RouteChoice& c : route.choices) {
            if (c.direction != direction || c.line != line) continue;
            // This window comes before the choice can be touched, so its answer is written ahead
            // of the choose command. The flag keeps it to once per player.
            if (c.picture && !m_bPictureSeen) {
                // The first picture choice gives its tutorial reward first.
                m_Out << "until-top UIBasePopup 10\ntap UIBasePopup/Root/BtnConfirm\n";
                m_bPictureSeen = true;
            }
            if (c.timeOut) {
                m_Out << "read-to-choice\nwait 3\n";
                // A choice left to run out picks no option, so there is no purchase or video to
                // handle.
                continue;
            }
            m_Out << "choose " << c.option << "\n";
            // A bought option stays bought for later rounds: the second touch only the first time.
            // The purchase is asked first; the bought option is touched again to take it.
            if (c.price && m_Paid.insert(c.selectIndex).second)
                m_Out << "until-top UIBasePopup 10\ntap UIBasePopup/Root/YesNo/BtnYes\nframes 30\nchoose " << c.option << "\n";
            // With kVideoSeconds at 1 this writes "wait 2".
            if (c.advertisement) m_Out << "wait " << kVideoSeconds + 1 << "\ntap AdVideo/Root/BtnClose\n";
        }
    }

    const ContentTree& m_Tree;
    std::ostringstream m_Out;
    bool m_bNamed = false, m_bPictureSeen = false, m_bKeysClaimed = false;
    // Stories already bought, by side story index, and choices already paid for, by select index.
    // Both last for the whole script, across legs.
    std::set<int> m_Bought, m_Paid;
};

// What a player holds after these legs, as the side stories' unlock conditions ask it.
bool Unlocks(const ContentTree& tree, const std::vector<const Route*>& legs, int sideStory) {
    const DIRECTION_SEQ_DATA* d = tree.Direction(sideStory);
    // A player who ran into a bad ending stops at its question.
    if (!d || legs.empty() || legs.back()->badEnding) return false;
    // One leg that meets the condition is enough, whichever it is.
    for (const Route* r : legs) {
        // The type decides where NEED_INDEX is looked for: among the directions passed, the cut
        // scenes seen or the choices met. A type not listed here unlocks nothing.
        switch (d->NEED_TYPE) {
            case 1:
            case 2:
            case 5:
            case 6:
            case 7:
                if (std::count(r->directions.begin(), r->directions.end(), d->NEED_INDEX)) return true;
                break;
            case 3:
                if (std::count(r->cutScenes.begin(), r->cutScenes.end(), d->NEED_INDEX)) return true;
                break;
            case 4:
                for (const RouteChoice& c : r->choices)
                    if (c.selectIndex == d->NEED_INDEX) return true;
                break;
            default: return false;
        }
    }
    return false;
}

std::set<std::string> Keys(const Route& r) {
    std::set<std::string> k;
    for (const RouteChoice& c : r.choices) k.insert("c" + std::to_string(c.selectIndex));
    if (r.ending) k.insert("e" + std::to_string(r.ending));
    if (r.badEnding) k.insert("b" + std::to_string(r.badEnding));
    if (r.sideStory) k.insert("s" + std::to_string(r.sideStory));
    for (auto [d, l] : r.lines) k.insert("l" + std::to_string(d) + ":" + std::to_string(l));
    return k;
}

// The last story line the script waited for before its line `failed`: where the route broke.
std::string StoryLineBefore(const std::string& script, int failed) {
    std::istringstream in(script);
    std::string line, direction, number;
    for (int n = 1; std::getline(in, line) && n < failed; ++n) {
        std::istringstream words(line);
        std::string verb, d, l;
        // Later matches overwrite earlier ones, which leaves the last wait. Lines with fewer than
        // three words do not count.
        if (words >> verb >> d >> l && verb == "until-line") direction = d, number = l;
    }
    return direction.empty() ? std::string() : "line " + number + " of direction " + direction;
}

}  // namespace

// Adds up what the plan's side stories cost, each story once however many legs play it: stories of
// 2 and 3 keys, the first played twice, make 5.
int BotPlay::Plan::Keys(const ContentTree& tree) const {
    std::set<int> sides;
    int keys = 0;
    for (const Route* r : legs)
        if (r->sideStory && sides.insert(r->sideStory).second)
            if (const DIRECTION_SEQ_DATA* d = tree.Direction(r->sideStory)) keys += d->QTY;
    return keys;
}

std::string BotPlay::Script(const ContentTree& tree, const Plan& plan) { return ScriptWriter(tree).Write(plan, nullptr); }

// Picks plans greedily until nothing more can be gained, in three passes that share `left`, the
// set of things not yet shown. Routes with earlier rounds come first, because those rounds also
// show ordinary lines that the second pass then need not repeat. Side stories come last, since
// they are attached to plans the first two passes made.
std::vector<BotPlay::Plan> BotPlay::Cover(const ContentTree& tree, const RouteList& list) {
    std::set<std::string> left;
    for (const Route& r : list.routes)
        for (const auto& k : Keys(r)) left.insert(k);
    // Counts what a chain would newly show. A key that two of its legs share counts once.
    auto gain = [&](const std::vector<const Route*>& legs) {
        size_t g = 0;
        std::set<std::string> seen;
        for (const Route* r : legs)
            for (const auto& k : Keys(*r)) g += left.count(k) && seen.insert(k).second;
        return g;
    };
    // Strikes off what the legs show before the vector is moved into the plan; after the move
    // `legs` can no longer be read.
    auto take = [&](std::vector<const Route*> legs, std::vector<Plan>& plans) {
        for (const Route* r : legs)
            for (const auto& k : Keys(*r)) left.erase(k);
        plans.push_back(Plan{std::move(legs)});
    };
    // Route numbers start at 1 and match the position in the list, so route n is at n - 1. A
    // number outside the list gives nullptr.
    auto byNumber = [&](int n) { return n >= 1 && static_cast<size_t>(n) <= list.routes.size() ? &list.routes[n - 1] : nullptr; };
    std::vector<Plan> plans;
    // A hidden ending needs its earlier rounds in the same player's record: such a player plays
    // three rounds, so only for what no single round shows (the hidden ending's own lines).
    std::set<std::string> single;
    for (const Route& r : list.routes)
        if (!r.sideStory && r.earlier.empty())
            for (const auto& k : Keys(r)) single.insert(k);
    // The legs in playing order: the earlier rounds first, then the route that depends on them.
    auto chain = [&](const Route& r) {
        std::vector<const Route*> legs;
        for (int n : r.earlier)
            if (const Route* e = byNumber(n)) legs.push_back(e);
        legs.push_back(&r);
        return legs;
    };
    while (true) {
        const Route* best = nullptr;
        size_t bestOwn = 0, bestAll = 0;
        for (const Route& r : list.routes) {
            if (r.sideStory || r.earlier.empty()) continue;
            size_t own = 0;
            // Counts what is still left and cannot be seen in any route playable on a fresh
            // record.
            for (const auto& k : Keys(r)) own += left.count(k) && !single.count(k);
            size_t all = gain(chain(r));
            // The own keys decide, and the whole chain's gain breaks a tie. With 4 own keys each,
            // a chain gaining 42 beats one gaining 30. A route with no own keys is not picked, so
            // each round removes at least one key and the loop ends.
            if (own > bestOwn || (own == bestOwn && own && all > bestAll)) best = &r, bestOwn = own, bestAll = all;
        }
        if (!best) break;
        take(chain(*best), plans);
    }
    // Then the main routes, greedily, the one that shows the most not yet shown first.
    while (true) {
        const Route* best = nullptr;
        size_t most = 0;
        for (const Route& r : list.routes) {
            if (r.sideStory || !r.earlier.empty()) continue;
            // A route must beat the best so far, so of equal routes the first in the list is
            // taken, and one that gains nothing is not taken at all.
            if (size_t g = gain({&r}); g > most) best = &r, most = g;
        }
        if (!best) break;
        take({best}, plans);
    }
    // Side stories after a route whose player has unlocked them; a route of its own when none does.
    for (const Route& side : list.routes) {
        // A side route whose keys were all struck off by an earlier one needs no player.
        if (!side.sideStory || !gain({&side})) continue;
        // Of the players who have unlocked it, the one with the least to read.
        Plan* host = nullptr;
        auto seconds = [](const Plan& p) {
            double t = 0;
            for (const Route* r : p.legs) t += r->seconds;
            return t;
        };
        // Legs appended by earlier rounds of this loop count too, both for the unlock condition
        // and for the reading time.
        for (Plan& p : plans)
            if (Unlocks(tree, p.legs, side.sideStory) && (!host || seconds(p) < seconds(*host))) host = &p;
        if (!host)
            for (const Route& r : list.routes)
                if (!r.sideStory && r.earlier.empty() && Unlocks(tree, {&r}, side.sideStory)) {
                    take({&r}, plans);
                    // Fetched after take(), because adding a plan can move the vector's elements
                    // and would leave an older pointer dangling.
                    host = &plans.back();
                    break;
                }
        if (!host) continue;  // no route unlocks it: reported as never played
        host->legs.push_back(&side);
        // Done by hand, since the route joins an existing plan instead of going through take().
        for (const auto& k : Keys(side)) left.erase(k);
    }
    return plans;
}

// hardware_concurrency() may return 0 when the number is not known; the lower bound turns that
// into 1. The upper bound keeps it at 8 clients at once.
int BotPlay::DefaultJobs() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)); }

// Returns 2 when the source or the requested routes are not usable, 1 when packing or a play fails
// or something stays uncovered, and 0 otherwise.
int BotPlay::Run(const Options& o, std::ostream& out) {
    Diagnostics diag;
    auto prepared = PreparedTree::Prepare(o.source, diag);
    if (!prepared) {
        out << diag.Format(o.source);
        return 2;
    }
    ContentTree tree = ContentTree::Load(prepared->Root(), diag);
    if (!diag.Empty()) {
        // The tree was loaded from the prepared copy, so the messages are mapped back before they
        // are printed against the source folder.
        out << prepared->Remap(diag).Format(o.source);
        return 2;
    }
    RouteList list = Routes::List(tree);
    std::error_code ec;
    // The whole work folder is deleted, earlier scripts and logs included, so it must not hold
    // anything worth keeping.
    fs::remove_all(o.work, ec);
    fs::create_directories(o.work);
    ContentPacker::Options po;
    // The prepared story tree comes first, followed by the art trees in the order given.
    po.sources = {prepared->Root()};
    po.sources.insert(po.sources.end(), o.art.begin(), o.art.end());
    po.out = o.work + "/content";
    po.version = 1;
    std::string error;
    if (!ContentPacker::Build(po, &error)) {
        out << "botplay: the content does not pack: " << error << "\n";
        return 1;
    }
    // The plans keep pointers into `list.routes`, so the list must not be changed from here on.
    std::vector<Plan> plans = Cover(tree, list);
    const std::vector<AssetRef> assets = CollectAssetRefs(tree);
    if (!o.only.empty()) {
        std::vector<Plan> chosen;
        for (int n : o.only) {
            if (n < 1 || static_cast<size_t>(n) > list.routes.size()) {
                out << "botplay: there is no route " << n << " (" << list.routes.size() << " routes)\n";
                return 2;
            }
            auto holds = [n](const Plan& p) {
                return std::any_of(p.legs.begin(), p.legs.end(), [n](const Route* r) { return r->number == n; });
            };
            // A plan chosen for an earlier number may already contain this route as one of its
            // legs, and is then not played twice.
            if (std::any_of(chosen.begin(), chosen.end(), holds)) continue;
            auto it = std::find_if(plans.begin(), plans.end(), holds);
            if (it != plans.end()) {
                chosen.push_back(*it);
                continue;
            }
            // A route that Cover() found nothing new in has no plan, so it gets its own: its
            // earlier rounds, then the route.
            Plan own;
            for (int e : list.routes[n - 1].earlier) own.legs.push_back(&list.routes[e - 1]);
            own.legs.push_back(&list.routes[n - 1]);
            chosen.push_back(std::move(own));
        }
        plans = std::move(chosen);
    }
    // The longest plays first, so the last to finish is a short one.
    std::vector<size_t> order(plans.size());
    // The order is sorted as a list of indices, leaving `plans` as it is. Folder names and the
    // report keep the plans' own numbering.
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto seconds = [&](size_t i) {
        double s = 0;
        for (const Route* r : plans[i].legs) s += r->seconds;
        return s;
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return seconds(a) > seconds(b); });
    // Sized before the threads start. Each worker writes just the element of the plan it took, so
    // no lock is needed.
    std::vector<Result> results(plans.size());
    std::atomic<size_t> nextJob{0};
    auto worker = [&] {
        // The atomic counter hands out each position once. With 3 plans the values 0, 1 and 2 are
        // jobs, and a worker that gets 3 or more stops.
        for (size_t j; (j = nextJob++) < order.size();) {
            const size_t i = order[j];
            const Plan& plan = plans[i];
            Result& res = results[i];
            // The last leg is blamed until a failure below can be tied to a particular one.
            res.route = plan.legs.back()->number;
            std::string dir = o.work + "/plan-" + std::to_string(i + 1);
            fs::create_directories(dir + "/data");
            // The stream is a temporary that closes at the end of the statement, so the file is
            // complete before the client starts. The same goes for the script below.
            std::ofstream(dir + "/data/settings.json") << R"({"AD_SIMULATION":{"VIDEO_SECONDS":)" << kVideoSeconds << "}}";
            std::vector<int> legLines;
            const std::string script = ScriptWriter(tree).Write(plan, &legLines);
            std::ofstream(dir + "/script.txt") << script;
            std::string db = "sqlite:" + dir + "/data/server/nightmark.db";
            // The keys the side stories cost come as the game gives them: by mail.
            if (int keys = plan.Keys(tree); keys > 0) {
                // The mail is sent before the client runs, so the server's folder has to be made
                // here first.
                fs::create_directories(dir + "/data/server");
                if (Spawn({o.server, "admin", "--db", db, "send-mail", "--all", "--title", "botplay", "--reward",
                           std::to_string(Constants::kITEM_KEY) + ":" + std::to_string(keys)},
                          dir + "/mail.log") != 0) {
                    res.why = "the keys' mail could not be sent: " + ReadAll(dir + "/mail.log");
                    continue;
                }
            }
            int rc = Spawn({o.client, "--headless", "--data-dir", dir + "/data", "--content-root", o.work + "/content",
                            "--input-script", dir + "/script.txt", "--screenshot-dir", dir},
                           dir + "/client.log");
            if (rc != 0) {
                std::string why = LastLineWith(ReadAll(dir + "/client.log"), "input script line");
                // The script's own message is preferred because it names the line; a client that
                // ended without one is reported by its exit code.
                res.why = why.empty() ? "the client exited with " + std::to_string(rc) : why;
                // The leg whose part of the script holds the failed line.
                if (size_t at = why.find("input script line "); at != std::string::npos) {
                    // 18 is the length of "input script line ", so the number is read from right
                    // behind it.
                    int line = std::atoi(why.c_str() + at + 18);
                    for (size_t l = 0; l < legLines.size(); ++l)
                        if (line >= legLines[l]) res.route = plan.legs[l]->number;
                    if (std::string story = StoryLineBefore(script, line); !story.empty()) res.why = "after " + story + ": " + why;
                }
                continue;
            }
            // A picture the story names that no package holds shows as nothing: a failure here.
            const std::string log = ReadAll(dir + "/client.log");
            // 16 is the length of "missing picture ". The search goes on until one of the pictures
            // can be tied to the content; if none can, `why` stays empty and the plan is still
            // checked against the server's record.
            for (size_t at = log.find("missing picture "); at != std::string::npos && res.why.empty(); at = log.find("missing picture ", at + 1)) {
                std::string asset = log.substr(at + 16, log.find(" in package ", at + 16) - at - 16);
                // The logged name may have something in front of the package path, so the ends are
                // compared. The empty test matters because `bg` and `cut` are empty when the line
                // has no such picture, and an empty string would match everything.
                auto endsWith = [&asset](const std::string& path) {
                    return !path.empty() && asset.size() >= path.size() && asset.compare(asset.size() - path.size(), path.size(), path) == 0;
                };
                // The first line the player was shown that asks for it (a background or a cut scene).
                for (const Route* r : plan.legs) {
                    for (auto [d, l] : r->lines) {
                        const BASE_DIRECTION_SEQ_DATA* row = tree.Direction(d);
                        for (const auto& e : tree.endings.rows)
                            if (!row && e.data.INDEX == d) row = &e.data;
                        const Episode* ep = row ? tree.EpisodeOf(*row) : nullptr;
                        // Without an episode this is just a placeholder iterator; the test below
                        // checks `ep` first and so does not compare it.
                        auto line = ep ? ep->lines.find(l) : decltype(ep->lines.end()){};
                        if (!ep || line == ep->lines.end()) continue;
                        const EPISODE_DATA& data = line->second.data;
                        std::string bg = data.BG.BG_IMG.empty() ? "" : "Textures/BG/" + data.BG.BG_IMG + ".png";
                        std::string cut = data.CUT_SCENE.CUT_NAME > 0 ? "Textures/CutScene/" + std::to_string(data.CUT_SCENE.CUT_NAME) + ".png" : "";
                        if (!endsWith(bg) && !endsWith(cut)) continue;
                        // Leads back to the position in the script the author wrote. When there is
                        // none, the prepared file and its line are given instead.
                        const ScriptPos* pos = prepared->Find(ep->file, line->second.line);
                        res.route = r->number;
                        res.why = "the picture " + (endsWith(bg) ? bg : cut) + " is in no package; line " + std::to_string(l) + " of direction " +
                                  std::to_string(d) + " asks for it at " +
                                  (pos ? pos->file + ":" + std::to_string(pos->line) : ep->file + ":" + std::to_string(line->second.line));
                        break;
                    }
                    // The inner break left just the loop over lines; this one leaves the loop over
                    // legs, so the first place found stays the reported one.
                    if (!res.why.empty()) break;
                }
                // Any other picture the content names (a portrait, a choice's picture): told at its first row.
                for (const AssetRef& a : assets) {
                    if (!res.why.empty()) break;
                    // References the client makes by itself have no file to point at and are
                    // passed over.
                    if (!endsWith(a.path) || a.file.empty()) continue;
                    const ScriptPos* pos = prepared->Find(a.file, a.line);
                    res.why = "the picture " + a.path + " is in no package; it is asked for at " +
                              (pos ? pos->file + ":" + std::to_string(pos->line) : a.file + ":" + std::to_string(a.line));
                }
            }
            if (!res.why.empty()) continue;
            Json account = Json::parse(ReadAll(dir + "/data/account.json"), nullptr, false);
            // An account file that is absent or does not parse gives an empty uid, which the next
            // test reports as an unreadable record.
            std::string uid = account.is_object() ? account.value("uid", "") : "";
            // Spawn()'s log file serves as the capture here: the command prints the user's record,
            // and it is read back from record.json.
            if (uid.empty() || Spawn({o.server, "admin", "--db", db, "show-user", uid}, dir + "/record.json") != 0) {
                res.why = "the server's record could not be read";
                continue;
            }
            Json record = Json::parse(ReadAll(dir + "/record.json"), nullptr, false);
            // A finished story may be stored under either member, keyed by its index as text. A
            // member that a JSON object lacks reads as null, which is_object() turns down.
            auto completed = [&](int index) {
                for (const char* member : {"SYNTHESIS", "ROUND"}) {
                    const Json& done = record[member]["COMPLETE_STORY"];
                    if (done.is_object() && done.contains(std::to_string(index))) return true;
                }
                return false;
            };
            const std::string text = record.dump();
            // Assumed until a leg proves otherwise; the first leg that is not in the record takes
            // it back and ends the check.
            res.ok = true;
            for (const Route* r : plan.legs) {
                // The ending is asked for first, then the side story, then the bad ending. The
                // message below picks its wording in the same order.
                bool held = r->ending ? completed(r->ending)
                            : r->sideStory ? completed(r->sideStory)
                            : r->badEnding && text.find(std::to_string(r->badEnding)) != std::string::npos;
                if (held) continue;
                res.ok = false;
                res.route = r->number;
                if (!r->ending && !r->sideStory && !r->badEnding) {
                    res.why = "the route reaches no ending";
                    break;
                }
                res.why = std::string("the server's record does not hold ") +
                          (r->ending ? "ending " + std::to_string(r->ending)
                                     : r->sideStory ? "side story " + std::to_string(r->sideStory) : "bad ending " + std::to_string(r->badEnding));
                break;
            }
        }
    };
    std::vector<std::thread> pool;
    int jobs = o.jobs > 0 ? o.jobs : DefaultJobs();
    // No more threads are started than there are plans, so 3 plans with 8 jobs use 3.
    for (int j = 0; j < std::min<int>(jobs, static_cast<int>(plans.size())); ++j) pool.emplace_back(worker);
    for (auto& t : pool) t.join();

    // Coverage of what the passed plans showed.
    std::set<std::pair<int, int>> allLines, shownLines;
    // Each pair holds what the listed routes contain and what was shown. The first is filled from
    // the whole route list, even when just a few routes were asked for.
    std::set<int> allChoices, taken, allEndings, endings, allBad, bad, allSide, side;
    for (const Route& r : list.routes) {
        allLines.insert(r.lines.begin(), r.lines.end());
        for (const RouteChoice& c : r.choices) allChoices.insert(c.selectIndex);
        if (r.ending) allEndings.insert(r.ending);
        if (r.badEnding) allBad.insert(r.badEnding);
        if (r.sideStory) allSide.insert(r.sideStory);
    }
    // Also kept in the work folder, for test.sh to show after the suite.
    std::ostringstream report;
    int failed = 0;
    size_t legs = 0;
    for (size_t i = 0; i < plans.size(); ++i) {
        legs += plans[i].legs.size();
        // A failed plan adds nothing to the coverage, even for the lines it reached before it
        // broke.
        if (!results[i].ok) {
            ++failed;
            report << "route " << results[i].route << " FAILED: " << results[i].why << "\n";
            report << "  (script and log: " << o.work << "/plan-" << i + 1 << ")\n";
            continue;
        }
        for (const Route* r : plans[i].legs) {
            shownLines.insert(r->lines.begin(), r->lines.end());
            for (const RouteChoice& c : r->choices) taken.insert(c.selectIndex);
            if (r->ending) endings.insert(r->ending);
            if (r->badEnding) bad.insert(r->badEnding);
            if (r->sideStory) side.insert(r->sideStory);
        }
    }
    auto row = [&](const char* what, size_t have, size_t all) {
        char buf[96];
        // A kind the story does not have counts as fully covered, which also avoids dividing by
        // zero. 3 of 4 gives 75.0%.
        std::snprintf(buf, sizeof buf, "  %-22s %5zu / %-5zu %5.1f%%\n", what, have, all, all ? 100.0 * static_cast<double>(have) / static_cast<double>(all) : 100.0);
        report << buf;
    };
    report << "botplay: " << plans.size() - failed << " of " << plans.size() << " player(s) played their " << legs << " route(s) to the end ("
        << list.routes.size() << " routes in all, " << std::min<int>(jobs, static_cast<int>(plans.size())) << " at a time)\n";
    row("lines shown", shownLines.size(), allLines.size());
    row("choices taken", taken.size(), allChoices.size());
    row("endings reached", endings.size(), allEndings.size());
    row("bad endings reached", bad.size(), allBad.size());
    row("side stories played", side.size(), allSide.size());
    bool uncovered = false;
    // Lists what is in `all` but not in `have`, and notes that something was missed. `name` turns
    // an element into words, since lines are pairs and the others plain numbers.
    auto never = [&](const std::string& what, const auto& all, const auto& have, auto name) {
        for (const auto& x : all)
            if (!have.count(x)) {
                report << "  never " << what << ": " << name(x) << "\n";
                uncovered = true;
            }
    };
    never("shown", allLines, shownLines, [](auto p) { return "line " + std::to_string(p.second) + " of direction " + std::to_string(p.first); });
    never("taken", allChoices, taken, [](int c) { return "choice " + std::to_string(c); });
    never("reached", allEndings, endings, [](int e) { return "ending " + std::to_string(e); });
    never("reached", allBad, bad, [](int e) { return "bad ending " + std::to_string(e); });
    never("played", allSide, side, [](int e) { return "side story " + std::to_string(e); });
    // Routes beyond the limit are in neither set, so the percentages cannot show them; the run is
    // marked as uncovered instead.
    if (list.truncated) {
        report << "  the story has more routes than " << RouteList::kMaxRoutes << "; not all were listed\n";
        uncovered = true;
    }
    out << report.str();
    std::ofstream(o.work + "/report.txt") << report.str();
    // Gaps in the coverage fail a full run. When particular routes were asked for, gaps are
    // expected and a failed play alone gives 1.
    return failed || (uncovered && o.only.empty()) ? 1 : 0;
}

}  // namespace pack
