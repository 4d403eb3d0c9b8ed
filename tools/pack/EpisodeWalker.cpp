/*
 * Explores the plays of one episode depth first over a stack of player states, dropping a state
 * whose key was seen before. Run pops a state, Advance finds the line it shows next, and Play
 * records that line and pushes one successor, or one for each choice row that can be followed.
 * Because states that meet again are merged, loops in a script come to an end, and the result
 * holds sets of what can be reached instead of a list of plays.
 */
#include "EpisodeWalker.h"

#include <tuple>

namespace pack {
namespace {

// Counts distinct states, not plays. Past the limit the walk stops with truncated set, and its
// sets hold what was reached up to then.
constexpr size_t kMaxStates = 200000;

// The player between two lines: where MoveToNext is about to look next.
struct PlayState {
    long long next = 1;
    int scriptType = 0;  // branch number handed to MoveToNext (0: take the previous line's)
    bool selectTalk = false;
    int prevType = 0;  // SCRIPT_TYPE of the line played last
    bool escape = false;
    int from = 0;  // last choice taken, for the flow
    EpisodeOutcome outcome;
    // outcome.taken is left out: plays that differ in nothing but their list of choices are one
    // state, and the first to arrive supplies the example. With it in the key, a loop through a
    // choice would make a new state on each turn.
    auto Key() const {
        return std::tie(next, scriptType, selectTalk, prevType, escape, from, outcome.selects, outcome.cutScenes,
                        outcome.badIndex, outcome.dirIndex);
    }
    bool operator<(const PlayState& o) const { return Key() < o.Key(); }
};

class Walker {
public:
    Walker(const Episode& ep, const ContentTree& tree, const std::set<int>& sel, const std::set<int>& cuts)
        : m_Ep(ep), m_Tree(tree), m_Selects(sel), m_Cuts(cuts) {}

    EpisodeWalk Run() {
        m_Todo.push_back(PlayState{});
        while (!m_Todo.empty()) {
            PlayState s = std::move(m_Todo.back());
            m_Todo.pop_back();
            if (!m_Seen.insert(s).second) continue;
            if (m_Seen.size() > kMaxStates) {
                m_Walk.truncated = true;
                break;
            }
            Advance(std::move(s));
        }
        return std::move(m_Walk);
    }

private:
    void End(const PlayState& s) {
        m_Walk.outcomes.insert(s.outcome);
        m_Walk.flow.insert({s.from, -1});
    }

    // MoveToNext(next, scriptType).
    void Advance(PlayState s) {
        // Tested before the next line is looked up, so the escaping line itself has been shown and
        // the play ends one step later.
        if (s.escape) return End(s);
        const EPISODE_DATA* line = m_Ep.Line(s.next);
        if (!line) return End(s);
        s.escape = line->ESCAPE == 1;
        // A label with SCRIPT_TYPE 2 hands over scriptType 2 for the first line of its branch;
        // Play then resets it to 0, and prevType, by now 2, holds the branch from there on.
        int branch = s.scriptType != 0 ? s.scriptType : s.prevType;
        bool inStep = !s.selectTalk || branch == 0 || line->SCRIPT_TYPE == branch;
        if (inStep) return Play(std::move(s), *line);
        // The chosen branch has ended: on to the next common line.
        s.selectTalk = false;
        for (long long k = s.next;; ++k) {
            const EPISODE_DATA* l = m_Ep.Line(k);
            if (!l) return End(s);
            // The player clears the escape here and plays the common line.
            if (l->SCRIPT_TYPE == 0) {
                s.escape = l->ESCAPE == 1;
                return Play(std::move(s), *l);
            }
        }
    }

    void Play(PlayState s, const EPISODE_DATA& line) {
        m_Walk.played.insert(line.INDEX);
        if (!s.selectTalk && line.SCRIPT_TYPE != 0) m_Walk.outOfBranch.insert(line.INDEX);
        if (line.CUT_SCENE.CUT_NAME != 0 && m_Cuts.count(line.CUT_SCENE.CUT_NAME))
            s.outcome.cutScenes.insert(line.CUT_SCENE.CUT_NAME);
        s.prevType = line.SCRIPT_TYPE;
        if (line.SELECT_CODE == 0) {
            s.next = line.INDEX + 1LL;
            s.scriptType = 0;
            m_Todo.push_back(std::move(s));
            return;
        }
        m_Walk.choiceLines.insert(line.INDEX);
        m_Walk.flow.insert({s.from, line.INDEX});
        // A group without rows, or whose label lines are missing, waits for ever: no way on.
        for (const SELECT_DATA* row : m_Tree.SelectRows(line.SELECT_CODE)) {
            const EPISODE_DATA* label = m_Ep.Line(row->INDEX_BUTTON);
            if (!label) continue;
            PlayState c = s;
            m_Walk.labels.insert(row->INDEX_BUTTON);
            m_Walk.takenChoices.insert(row->SELECT_INDEX);
            c.outcome.taken.push_back(row->SELECT_INDEX);
            if (m_Selects.count(row->SELECT_INDEX)) c.outcome.selects.insert(row->SELECT_INDEX);
            // The bad ending is read from the line after the label, not from the label. Zero keeps
            // the course set by an earlier choice; another value replaces it.
            if (const EPISODE_DATA* first = m_Ep.Line(row->INDEX_BUTTON + 1LL); first && first->BAD_INDEX != 0)
                c.outcome.badIndex = first->BAD_INDEX;
            if (row->DIR_INDEX != 0) c.outcome.dirIndex = row->DIR_INDEX;
            c.from = row->SELECT_INDEX;
            c.selectTalk = true;
            c.next = row->INDEX_BUTTON + 1LL;
            c.scriptType = label->SCRIPT_TYPE;
            m_Todo.push_back(std::move(c));
        }
    }

    const Episode& m_Ep;
    const ContentTree& m_Tree;
    const std::set<int>& m_Selects;
    const std::set<int>& m_Cuts;
    std::vector<PlayState> m_Todo;
    std::set<PlayState> m_Seen;
    EpisodeWalk m_Walk;
};

}  // namespace

EpisodeWalk EpisodeWalker::Walk(const Episode& episode, const ContentTree& tree, const std::set<int>& relevantSelects,
                                const std::set<int>& relevantCutScenes) {
    return Walker(episode, tree, relevantSelects, relevantCutScenes).Run();
}

}  // namespace pack
