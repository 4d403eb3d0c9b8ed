/*
 * Lists whole rounds of the story by recursion and writes them as text or as marks on the story
 * graph. Lister carries a RoundState from direction to direction: Next picks the main direction,
 * Play tries each play that PlayLister finds for its episode, and Close adds the ending when no
 * direction is left. Finished routes pass through Emit, which numbers them and holds the list to
 * kMaxRoutes; once truncated is set, the recursion unwinds. Side stories follow the main rounds,
 * and links to earlier routes are filled in last, when the numbers are known.
 */
#include "Routes.h"

#include "StoryGraph.h"
#include "StoryWalker.h"
#include "story/UIBaseTalkBox.h"

#include <cstdio>
#include <map>
#include <set>
#include <sstream>

namespace pack {
namespace {

// Stops directions that link to each other in a circle. The direction picked by Next has depth 0,
// so up to nine play in a row; a chain that goes deeper is not listed.
constexpr int kMaxLinkDepth = 8;
constexpr int kMaxLinesPerPlay = 100000;  // a branch that jumps back makes a play loop for ever

// Counts the UTF-8 bytes that are not continuation bytes (10xxxxxx): "é" is the two bytes C3 A9
// and counts as one character.
size_t CodePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// One play of one episode.
struct EpisodePlay {
    std::vector<RouteChoice> choices;
    std::vector<int> lines;
    std::set<int> cutScenes;
    int badIndex = 0;
    int dirIndex = 0;
    double seconds = 0;
};

// Every play of an episode, following the player's MoveToNext as EpisodeWalker does, but
// keeping each play whole instead of merging the states that meet again.
class PlayLister {
public:
    // budget is the number of plays the route list still has room for. The episode and the tree
    // are held by reference and must outlive the lister.
    PlayLister(const Episode& ep, const ContentTree& tree, int direction, size_t budget)
        : m_Ep(ep), m_Tree(tree), m_nDirection(direction), m_nBudget(budget) {}

    std::vector<EpisodePlay> Run(bool& truncated) {
        Advance(State{});
        truncated |= m_bTruncated;
        return std::move(m_Plays);
    }

private:
    // Carries the whole play so far, which each fork copies. No states are remembered here, so a
    // loop is ended by kMaxLinesPerPlay alone.
    struct State {
        long long next = 1;
        int scriptType = 0;
        bool selectTalk = false;
        int prevType = 0;
        bool escape = false;
        EpisodePlay play;
    };

    void End(State& s) {
        // The flag is set by the first play that no longer fits, so an episode with exactly as
        // many plays as the budget is still complete.
        if (m_Plays.size() >= m_nBudget) {
            m_bTruncated = true;
            return;
        }
        m_Plays.push_back(std::move(s.play));
    }

    // Lines without a choice are followed in this loop; a choice recurses once for each option,
    // each with its own copy of the state.
    void Advance(State s) {
        for (;;) {
            if (m_bTruncated) return;
            // A play that passes the line limit is kept with the lines it has, not dropped.
            if (s.escape || static_cast<int>(s.play.lines.size()) > kMaxLinesPerPlay) return End(s);
            const EPISODE_DATA* line = m_Ep.Line(s.next);
            if (!line) return End(s);
            s.escape = line->ESCAPE == 1;
            int branch = s.scriptType != 0 ? s.scriptType : s.prevType;
            bool inStep = !s.selectTalk || branch == 0 || line->SCRIPT_TYPE == branch;
            if (!inStep) {
                // The chosen branch has ended: on to the next common line.
                s.selectTalk = false;
                line = nullptr;
                for (long long k = s.next;; ++k) {
                    const EPISODE_DATA* l = m_Ep.Line(k);
                    if (!l) return End(s);
                    // The common line is shown even when the line that ended the branch escapes:
                    // the player clears the escape and plays on from it.
                    if (l->SCRIPT_TYPE == 0) {
                        s.escape = l->ESCAPE == 1;
                        line = l;
                        break;
                    }
                }
            }
            if (!Show(s, *line)) return;
        }
    }

    // Shows one line; false when the play forked (every fork carries on by itself).
    bool Show(State& s, const EPISODE_DATA& line) {
        s.play.lines.push_back(line.INDEX);
        double speed = line.TEXT.TEXT_SPEED > 0 ? line.TEXT.TEXT_SPEED : 1;
        // Typing time plus the pause after the line: 40 characters at speed 2 take 40 *
        // kTYPING_DELAY / 2 + kTYPING_END_DELAY. A speed of zero or less counts as 1, which also
        // avoids a division by zero.
        s.play.seconds += static_cast<double>(CodePoints(m_Ep.Text(line.INDEX))) * UIBaseTalkBox::kTYPING_DELAY / speed +
                          UIBaseTalkBox::kTYPING_END_DELAY;
        if (line.CUT_SCENE.CUT_NAME != 0) s.play.cutScenes.insert(line.CUT_SCENE.CUT_NAME);
        s.prevType = line.SCRIPT_TYPE;
        if (line.SELECT_CODE == 0) {
            s.next = line.INDEX + 1LL;
            s.scriptType = 0;
            return true;
        }
        auto rows = m_Tree.SelectRows(line.SELECT_CODE);
        // These describe the whole group and are needed before the first option is built: one row
        // with a time limit makes the group timed, and a timed group does not count as a picture
        // choice even when its rows have images.
        bool timed = false, picture = false;
        int free = 0;
        for (const SELECT_DATA* r : rows) {
            timed |= r->TIME_LIMIT != 0;
            picture |= !r->IMAGE.empty();
            free += r->QTY == 0;
        }
        picture &= !timed;
        // A group without rows, or whose label lines are missing, waits for ever: no way on.
        for (size_t i = 0; i < rows.size(); ++i) {
            const SELECT_DATA* row = rows[i];
            const EPISODE_DATA* label = m_Ep.Line(row->INDEX_BUTTON);
            if (!label) continue;
            State c = s;
            RouteChoice choice;
            choice.direction = m_nDirection;
            choice.line = line.INDEX;
            choice.selectCode = line.SELECT_CODE;
            choice.selectIndex = row->SELECT_INDEX;
            // Counts the rows skipped for a missing label as well: if the first of three is
            // skipped, the others remain options 2 and 3.
            choice.option = static_cast<int>(i) + 1;
            choice.caption = m_Ep.Text(row->INDEX_BUTTON);
            choice.price = row->QTY;
            choice.advertisement = row->ADVERTISEMENT != 0;
            choice.picture = picture;
            choice.timed = timed;
            // In a timed group with prices 0, 5 and 5, the first option is the time-out. With two
            // free rows neither is marked, since it would not be clear which one is meant.
            choice.timeOut = timed && row->QTY == 0 && free == 1;
            c.play.choices.push_back(std::move(choice));
            if (const EPISODE_DATA* first = m_Ep.Line(row->INDEX_BUTTON + 1LL); first && first->BAD_INDEX != 0)
                c.play.badIndex = first->BAD_INDEX;
            // The last choice of the play that names a direction wins; a row with 0 leaves an
            // earlier one standing.
            if (row->DIR_INDEX != 0) c.play.dirIndex = row->DIR_INDEX;
            c.selectTalk = true;
            c.next = row->INDEX_BUTTON + 1LL;
            c.scriptType = label->SCRIPT_TYPE;
            Advance(std::move(c));
        }
        return false;
    }

    const Episode& m_Ep;
    const ContentTree& m_Tree;
    int m_nDirection;
    size_t m_nBudget;
    bool m_bTruncated = false;
    std::vector<EpisodePlay> m_Plays;
};

// What a round has done so far. The sets decide which directions and endings are open, while route
// is the record for the list.
struct RoundState {
    int mainIndex = 0;
    std::set<int> completed, selects, cutScenes;
    Route route;
};

class Lister {
public:
    explicit Lister(const ContentTree& tree) : m_Tree(tree) {}

    RouteList Run() {
        Next(RoundState{});
        // Side stories play from their own screen, each on its own.
        for (const auto& r : m_Tree.directions.rows) {
            if (r.data.TYPE != kSideStory) continue;
            for (const EpisodePlay& p : Plays(r.data)) {
                Route route;
                route.sideStory = r.data.INDEX;
                Append(route, r.data, p);
                Emit(std::move(route));
            }
        }
        // The hidden ending needs a happy and a normal ending closed in earlier rounds.
        int happy = 0, normal = 0;
        // The lowest route number of each kind is taken, and 0 means there is none. With happy
        // endings on routes 4 and 9 and a normal one on route 2, each hidden route gets earlier =
        // 4, 2.
        for (const Route& r : m_List.routes) {
            int type = EndingType(r.ending);
            if (type == kHappy && !happy) happy = r.number;
            if (type == kNormal && !normal) normal = r.number;
        }
        for (Route& r : m_List.routes)
            if (EndingType(r.ending) == kHidden)
                for (int n : {happy, normal})
                    if (n) r.earlier.push_back(n);
        return std::move(m_List);
    }

private:
    int EndingType(int index) const {
        for (const auto& e : m_Tree.endings.rows)
            if (e.data.INDEX == index) return e.data.TYPE;
        return 0;
    }

    // Empty when the direction has no episode. Play then lists nothing for it, whereas Close puts
    // in an empty play.
    std::vector<EpisodePlay> Plays(const BASE_DIRECTION_SEQ_DATA& d) {
        const Episode* ep = m_Tree.EpisodeOf(d);
        if (!ep) return {};
        // The comparison comes first because the unsigned subtraction would wrap below zero. With
        // 19990 routes listed, an episode may add 10 plays before the list is marked truncated.
        size_t left = RouteList::kMaxRoutes > m_List.routes.size() ? RouteList::kMaxRoutes - m_List.routes.size() : 0;
        return PlayLister(*ep, m_Tree, d.INDEX, left).Run(m_List.truncated);
    }

    static void Append(Route& route, const BASE_DIRECTION_SEQ_DATA& d, const EpisodePlay& p) {
        route.directions.push_back(d.INDEX);
        for (int l : p.lines) route.lines.emplace_back(d.INDEX, l);
        route.choices.insert(route.choices.end(), p.choices.begin(), p.choices.end());
        // The source is a set, so the cut scenes of one direction come in numeric order, not in
        // the order shown. One seen in two directions is listed twice.
        route.cutScenes.insert(route.cutScenes.end(), p.cutScenes.begin(), p.cutScenes.end());
        route.seconds += p.seconds;
    }

    void Emit(Route route) {
        if (m_List.routes.size() >= RouteList::kMaxRoutes) {
            m_List.truncated = true;
            return;
        }
        // The number is the position in the list plus one, which is why routes must not be
        // reordered or removed afterwards.
        route.number = static_cast<int>(m_List.routes.size()) + 1;
        m_List.routes.push_back(std::move(route));
    }

    // The pack:: is needed: inside the class, the plain name finds this member and hides the
    // function of the namespace.
    const DIRECTION_SEQ_DATA* ChooseMain(const RoundState& s) const { return pack::ChooseMain(m_Tree, s); }

    void Next(const RoundState& s) {
        if (m_List.truncated) return;
        const DIRECTION_SEQ_DATA* d = ChooseMain(s);
        if (!d) return Close(s);
        Play(*d, s, 0, 0);
    }

    // Plays direction d from round s; `badAfter` is the bad ending a choice of the direction
    // before set, offered once this linked one ends.
    void Play(const DIRECTION_SEQ_DATA& d, const RoundState& s, int depth, int badAfter) {
        if (depth > kMaxLinkDepth) return;
        for (const EpisodePlay& p : Plays(d)) {
            if (m_List.truncated) return;
            // Each play starts from its own copy, so the choices of one do not open directions or
            // endings for the next.
            RoundState n = s;
            n.completed.insert(d.INDEX);
            for (const RouteChoice& c : p.choices) n.selects.insert(c.selectIndex);
            n.cutScenes.insert(p.cutScenes.begin(), p.cutScenes.end());
            Append(n.route, d, p);
            // A bad ending set in this direction outranks the one carried in. If direction 10 sets
            // 3 and links to 12, then 12 is played with badAfter 3 and runs into bad ending 3,
            // unless its own choices set another or link on.
            int bad = p.badIndex ? p.badIndex : badAfter;
            // The order of the tests matters: a link is followed first, then a bad ending closes
            // the route, and only without either does the round go on to a main direction.
            if (p.dirIndex) {
                if (const DIRECTION_SEQ_DATA* linked = m_Tree.Direction(p.dirIndex)) {
                    Play(*linked, n, depth + 1, bad);
                } else {
                    // Listed, so the writer (and the bot, which plays it) sees where it breaks.
                    n.route.deadEnd = p.dirIndex;
                    Emit(std::move(n.route));
                }
                continue;
            }
            if (bad) {
                n.route.badEnding = bad;
                Emit(std::move(n.route));
                continue;
            }
            // After a link this is the linked direction's own NEXT_SCEN_NUMBER, not that of the
            // direction it was reached from.
            n.mainIndex = d.NEXT_SCEN_NUMBER;
            Next(n);
        }
    }

    // The order of types is their rank: the first type with a matching row wins. Within a type the
    // row with the most needed choices is taken, so one asking for three beats one asking for a
    // single choice when both are met; on a tie the earlier row stays.
    const ENDING_SEQ_DATA* ChooseEnding(const RoundState& s, std::initializer_list<int> types) const {
        for (int type : types) {
            const ENDING_SEQ_DATA* best = nullptr;
            for (const auto& r : m_Tree.endings.rows) {
                const auto& e = r.data;
                if (e.TYPE != type || !s.completed.count(e.RESULT_INDEX)) continue;
                bool all = true;
                for (const auto& need : e.NEED_INDEX) all &= s.selects.count(need.INDEX) != 0;
                if (all && (!best || e.NEED_INDEX.size() > best->NEED_INDEX.size())) best = &e;
            }
            if (best) return best;
        }
        return nullptr;
    }

    void Close(const RoundState& s) {
        const ENDING_SEQ_DATA* e = ChooseEnding(s, {kHappy, kNormal, kBad});
        if (!e) {
            Emit(s.route);  // a round that finds no ending: listed with ending 0 for the writer to see
            return;
        }
        std::vector<const ENDING_SEQ_DATA*> endings{e};
        // A single round can't tell what earlier rounds have closed, so the hidden ending is
        // listed beside the happy one, and Run adds the routes it depends on.
        if (e->TYPE == kHappy)
            if (const ENDING_SEQ_DATA* hidden = ChooseEnding(s, {kHidden})) endings.push_back(hidden);
        for (const ENDING_SEQ_DATA* end : endings) {
            std::vector<EpisodePlay> plays = Plays(*end);
            if (plays.empty()) plays.emplace_back();  // an ending without its episode still closes the round
            // An ending whose episode has choices of its own gives one route for each of its
            // plays.
            for (const EpisodePlay& p : plays) {
                Route route = s.route;
                Append(route, *end, p);
                route.ending = end->INDEX;
                Emit(std::move(route));
            }
        }
    }

    const ContentTree& m_Tree;
    RouteList m_List;
};

// Format prints a choice on one line, which a line break inside a caption would split.
std::string Plain(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return text;
}

// Rounds to whole seconds before splitting, so 119.6 becomes 2m00s and not 1m60s.
std::string Duration(double seconds) {
    long s = static_cast<long>(seconds + 0.5);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ldm%02lds", s / 60, s % 60);
    return buf;
}

const char* EndingKind(int type) {
    switch (type) {
        case kHidden: return "hidden ending";
        case kHappy: return "happy ending";
        case kNormal: return "normal ending";
        case kBad: return "bad ending";
        default: return "ending";
    }
}

}  // namespace

RouteList Routes::List(const ContentTree& tree) { return Lister(tree).Run(); }

std::string Routes::Format(const ContentTree& tree, const RouteList& list) {
    std::ostringstream out;
    for (const Route& r : list.routes) {
        out << "route " << r.number << ": ";
        // Lister sets at most one of these four fields on a route. When all are 0, the round found
        // no ending.
        if (r.sideStory) out << "side story " << r.sideStory;
        else if (r.badEnding) out << "bad ending " << r.badEnding;
        else if (r.ending) {
            int type = 0;
            for (const auto& e : tree.endings.rows)
                if (e.data.INDEX == r.ending) type = e.data.TYPE;
            out << EndingKind(type) << " " << r.ending;
        } else if (r.deadEnd) {
            out << "LEADS NOWHERE: direction " << r.deadEnd << " is not in the tables";
        } else out << "NO ENDING";
        out << ", " << r.lines.size() << " lines, ~" << Duration(r.seconds);
        if (!r.earlier.empty()) {
            out << ", after route";
            for (int n : r.earlier) out << " " << n;
        }
        out << "\n  directions";
        for (int d : r.directions) out << " " << d;
        out << "\n";
        for (const RouteChoice& c : r.choices) {
            out << "  " << c.direction << ":" << c.line << " option " << c.option << " (" << c.selectIndex << ") \""
                << Plain(c.caption) << "\"";
            if (c.price) out << " " << c.price << " clovers";
            if (c.advertisement) out << " video";
            if (c.picture) out << " picture";
            // A time-out choice is timed as well, so it has to be tested first.
            if (c.timeOut) out << " time-out";
            else if (c.timed) out << " timed";
            out << "\n";
        }
    }
    out << list.routes.size() << " route(s)" << (list.truncated ? " (truncated: too many to list)" : "") << "\n";
    return out.str();
}

// Adds attributes to nodes that StoryGraph::Dot has written, by naming them again. The names built
// here must match the ones used there, since DOT makes a new node out of an unknown name. Option
// 17 of direction 3 is d3_o17.
std::string Routes::Dot(const ContentTree& tree, const RouteList& list) {
    std::string dot = StoryGraph::Dot(tree);
    std::map<std::string, std::vector<int>> marks;
    for (const Route& r : list.routes) {
        // A set, so that a route that takes the same option twice in a loop is named once on its
        // node.
        std::set<std::string> nodes;
        for (const RouteChoice& c : r.choices) nodes.insert("d" + std::to_string(c.direction) + "_o" + std::to_string(c.selectIndex));
        if (r.ending) nodes.insert("d" + std::to_string(r.ending));
        if (r.badEnding) nodes.insert("B" + std::to_string(r.badEnding));
        for (const std::string& n : nodes) marks[n].push_back(r.number);
    }
    std::ostringstream extra;
    for (const auto& [node, numbers] : marks) {
        std::string label = "routes";
        size_t shown = 0;
        for (int n : numbers) {
            // Keeps labels short: with 15 routes, the first twelve are named, followed by "…
            // (15)".
            if (++shown > 12) {
                label += " … (" + std::to_string(numbers.size()) + ")";
                break;
            }
            label += " " + std::to_string(n);
        }
        extra << "  " << node << " [penwidth=2.5, xlabel=\"" << label << "\"];\n";
    }
    // The last closing brace ends the graph, and the marks have to go in before it. Without a
    // brace the graph is returned unmarked.
    size_t close = dot.rfind('}');
    if (close == std::string::npos) return dot;
    return dot.substr(0, close) + extra.str() + dot.substr(close);
}

}  // namespace pack
