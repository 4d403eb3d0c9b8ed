#pragma once
#include "ContentTree.h"

#include <set>
#include <utility>
#include <vector>

namespace pack {

// What one play of an episode can leave behind for the rest of the round.
struct EpisodeOutcome {
    std::set<int> selects;    // choices taken that some condition asks about
    std::set<int> cutScenes;  // cut scenes shown that some condition asks about
    int badIndex = 0;         // bad-ending course set by a choice
    int dirIndex = 0;         // direction a choice named to play next
    std::vector<int> taken;   // every choice taken, in order (one example play)
    auto Key() const { return std::tie(selects, cutScenes, badIndex, dirIndex); }
    bool operator<(const EpisodeOutcome& o) const { return Key() < o.Key(); }
};

// Everything that some play of an episode reaches.
struct EpisodeWalk {
    std::set<int> played;        // line numbers shown as lines
    std::set<int> outOfBranch;   // branch lines played with no choice leading into their branch
    std::set<int> labels;        // label lines of choices that can be offered
    std::set<int> choiceLines;   // lines whose choice group opens
    std::set<int> takenChoices;  // SELECT_INDEX of choices that can be taken
    std::set<EpisodeOutcome> outcomes;
    // Flow between choice points, for the graph: from the start (0) or a taken choice's
    // SELECT_INDEX to the line opening the next group, or to the end (-1).
    std::set<std::pair<int, int>> flow;
    bool truncated = false;  // too many distinct plays to follow them all
};

// Follows every play of an episode the way the script player walks lines and branches:
// lines in order, a choice group opening after its line, a taken choice continuing after its
// label line for as long as the branch number holds, then the next common line.
class EpisodeWalker {
public:
    // Only the listed choices and cut scenes are kept in outcomes; the rest do not change
    // what the round can do next, and leaving them out keeps the number of plays small.
    static EpisodeWalk Walk(const Episode& episode, const ContentTree& tree, const std::set<int>& relevantSelects,
                            const std::set<int>& relevantCutScenes);
};

}  // namespace pack
