/*
 * Explores the rounds a player can go through and collects the directions, endings and bad endings
 * they reach. Walker keeps a queue of round states: each is matched to its next main direction,
 * whose episode outcomes yield further states, until no direction fits and the round closes with
 * an ending. Episode walks are cached by key in the result, and the hidden endings are settled
 * only after the queue has been worked off, because they depend on what other rounds reached.
 */
#include "StoryWalker.h"

#include <deque>
#include <tuple>

namespace pack {
namespace {

// Counts distinct states: 100000 are expanded, and the next new one sets truncated and stops the
// search.
constexpr size_t kMaxRounds = 100000;
constexpr int kMaxLinkDepth = 8;

struct RoundState {
    int mainIndex = 0;
    std::set<int> completed;
    std::set<int> selects;
    std::set<int> cutScenes;
    std::vector<std::string> path;  // example only, not part of the identity
    // States equal in these four fields merge, whatever their path, so the first route found
    // supplies the example. A new field that affects later choices must be added here, or
    // differing rounds would be dropped as duplicates.
    auto Key() const { return std::tie(mainIndex, completed, selects, cutScenes); }
    bool operator<(const RoundState& o) const { return Key() < o.Key(); }
};

// The ending's RESULT_INDEX must have been completed and each needed choice taken; with an empty
// NEED_INDEX the first test decides alone.
bool Qualifies(const ENDING_SEQ_DATA& e, const RoundState& s) {
    if (!s.completed.count(e.RESULT_INDEX)) return false;
    for (const auto& need : e.NEED_INDEX)
        if (!s.selects.count(need.INDEX)) return false;
    return true;
}

class Walker {
public:
    explicit Walker(const ContentTree& tree) : m_Tree(tree) {
        for (const auto& r : tree.endings.rows)
            for (const auto& n : r.data.NEED_INDEX) m_Selects.insert(n.INDEX);
        for (const auto& r : tree.directions.rows) {
            if (r.data.TYPE == kSideStory) continue;
            if (r.data.NEED_TYPE == 3) m_Cuts.insert(r.data.NEED_INDEX);
            if (r.data.NEED_TYPE == 4) m_Selects.insert(r.data.NEED_INDEX);
        }
    }

    StoryReach Run() {
        std::deque<RoundState> todo{RoundState{}};
        std::set<RoundState> seen;
        std::vector<RoundState> closing;
        while (!todo.empty()) {
            RoundState s = std::move(todo.front());
            todo.pop_front();
            // Also what ends a story that loops back: a state seen before is not expanded again.
            if (!seen.insert(s).second) continue;
            if (seen.size() > kMaxRounds) {
                m_Reach.truncated = true;
                break;
            }
            const DIRECTION_SEQ_DATA* d = ChooseMain(s);
            if (!d) {
                CloseRound(s);
                continue;
            }
            for (auto& next : PlayDirection(*d, s, 0)) todo.push_back(std::move(next));
        }
        // The ending selector offers the hidden ending only to a player who has finished a
        // happy and a normal ending in earlier rounds.
        bool happy = false, normal = false;
        for (const auto& r : m_Tree.endings.rows) {
            if (!m_Reach.endings.count(r.data.INDEX)) continue;
            happy |= r.data.TYPE == kHappy;
            normal |= r.data.TYPE == kNormal;
        }
        // This must precede the next loop, so that hidden endings added here get their episodes
        // walked too.
        if (happy && normal)
            for (auto& [index, path] : m_Hidden) {
                m_Reach.endings.insert(index);
                m_Reach.endingExample.emplace(index, path);
            }
        for (const auto& r : m_Tree.endings.rows)
            if (m_Reach.endings.count(r.data.INDEX)) Walked(r.data, true);
        // Side stories are played from their own screen; whether they unlock is the caller's.
        for (const auto& r : m_Tree.directions.rows)
            if (r.data.TYPE == kSideStory) Walked(r.data, false);
        // A member is not moved implicitly on return. Run leaves m_Reach moved from, so it is good
        // for one call per Walker.
        return std::move(m_Reach);
    }

private:
    const DIRECTION_SEQ_DATA* ChooseMain(const RoundState& s) const { return pack::ChooseMain(m_Tree, s); }

    const EpisodeWalk* Walked(const BASE_DIRECTION_SEQ_DATA& d, bool badCounts) {
        const Episode* ep = m_Tree.EpisodeOf(d);
        if (!ep) return nullptr;
        std::string key = StoryWalker::EpisodeKey(d);
        auto it = m_Reach.walks.find(key);
        if (it == m_Reach.walks.end()) {
            it = m_Reach.walks.emplace(key, EpisodeWalker::Walk(*ep, m_Tree, m_Selects, m_Cuts)).first;
            m_Reach.truncated |= it->second.truncated;
        }
        // Done on cached walks as well, so an episode first walked without counting still adds its
        // bad endings when a later call asks for them.
        if (badCounts)
            for (const auto& o : it->second.outcomes)
                if (o.badIndex) m_Reach.badEndings.insert(o.badIndex);
        // Map entries stay in place when others are added, so PlayDirection can keep this pointer
        // while its recursion stores more walks.
        return &it->second;
    }

    std::string Describe(const BASE_DIRECTION_SEQ_DATA& d, const EpisodeOutcome& o) const {
        std::string text = "direction " + std::to_string(d.INDEX);
        if (!o.taken.empty()) {
            text += " choosing";
            for (int c : o.taken) text += " " + std::to_string(c);
        }
        return text;
    }

    // The rounds that follow once direction d has been played from round s.
    std::vector<RoundState> PlayDirection(const DIRECTION_SEQ_DATA& d, const RoundState& s, int depth) {
        std::vector<RoundState> next;
        m_Reach.directions.insert(d.INDEX);
        const EpisodeWalk* walk = Walked(d, true);
        // Stops directions that link to each other in a circle. Depths 0 to 8 are played out; one
        // at depth 9 is still marked as reached but yields no rounds.
        if (!walk || depth > kMaxLinkDepth) return next;
        for (const auto& o : walk->outcomes) {
            if (o.badIndex && !o.dirIndex) continue;  // the bad-ending popup; the round goes on only by retrying
            RoundState n = s;
            n.completed.insert(d.INDEX);
            n.selects.insert(o.selects.begin(), o.selects.end());
            n.cutScenes.insert(o.cutScenes.begin(), o.cutScenes.end());
            n.path.push_back(Describe(d, o));
            if (o.dirIndex) {
                const DIRECTION_SEQ_DATA* linked = m_Tree.Direction(o.dirIndex);
                if (!linked) continue;
                // The linked direction decides where the round goes on. If direction 3 leads to
                // scene 5 but a choice links to direction 8, which leads to 9, the round continues
                // at 9 with both 3 and 8 completed.
                for (auto& after : PlayDirection(*linked, n, depth + 1)) {
                    // The bad ending of the first direction is offered once the linked one ends.
                    if (o.badIndex) continue;
                    next.push_back(std::move(after));
                }
                continue;
            }
            if (d.TYPE == kSideStory) continue;  // finishing a side story does not move the round
            n.mainIndex = d.NEXT_SCEN_NUMBER;
            next.push_back(std::move(n));
        }
        return next;
    }

    // Earlier types win outright. Within a type the ending with the most needed choices is taken,
    // and on a tie the first row, since the comparison is strict.
    const ENDING_SEQ_DATA* ChooseEnding(const RoundState& s, std::initializer_list<int> types) const {
        for (int type : types) {
            const ENDING_SEQ_DATA* best = nullptr;
            for (const auto& r : m_Tree.endings.rows)
                if (r.data.TYPE == type && Qualifies(r.data, s) &&
                    (!best || r.data.NEED_INDEX.size() > best->NEED_INDEX.size()))
                    best = &r.data;
            if (best) return best;
        }
        return nullptr;
    }

    void CloseRound(const RoundState& s) {
        const ENDING_SEQ_DATA* d = ChooseEnding(s, {kHappy, kNormal, kBad});
        if (!d) {
            std::string path;
            for (const auto& step : s.path) path += (path.empty() ? "" : ", then ") + step;
            m_Reach.roundsWithoutEnding.push_back(path.empty() ? "no direction at all" : path);
            return;
        }
        m_Reach.endings.insert(d->INDEX);
        m_Reach.endingExample.emplace(d->INDEX, std::vector<int>(s.selects.begin(), s.selects.end()));
        // Hidden endings are looked for only in rounds that close happily, and are held apart
        // until Run knows whether a normal ending is reachable too. emplace keeps the first
        // example for each.
        if (d->TYPE == kHappy)
            if (const ENDING_SEQ_DATA* h = ChooseEnding(s, {kHidden}))
                m_Hidden.emplace(h->INDEX, std::vector<int>(s.selects.begin(), s.selects.end()));
    }

    const ContentTree& m_Tree;
    std::set<int> m_Selects, m_Cuts;  // the choices and cut scenes some condition asks about
    std::map<int, std::vector<int>> m_Hidden;
    StoryReach m_Reach;
};

}  // namespace

StoryReach StoryWalker::Walk(const ContentTree& tree) { return Walker(tree).Run(); }

}  // namespace pack
