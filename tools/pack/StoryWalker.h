#pragma once
#include "ContentTree.h"
#include "EpisodeWalker.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace pack {

// Story type codes of the direction tables.
enum StoryType { kPrologue = 1, kMainStory = 2, kSideStory = 5, kHidden = 91, kHappy = 92, kNormal = 93, kBad = 94 };

// What the rounds of a story can reach, found by following every play from the prologue.
struct StoryReach {
    std::set<int> directions;  // direction rows some round plays (main, linked)
    std::set<int> endings;     // ending rows some round closes with
    std::set<int> badEndings;  // bad-ending ids some play runs into
    // One example of a round that reaches its last episode and finds no ending to play:
    // the directions played and the choices taken on the way.
    std::vector<std::string> roundsWithoutEnding;
    std::map<int, std::vector<int>> endingExample;  // ending INDEX → choices taken on one way there
    std::map<std::string, EpisodeWalk> walks;       // by episode key, for every episode walked
    bool truncated = false;
};

// Whether a round holds a direction row's need (a story completed, a cut scene seen, a choice taken).
template <class Round>
bool HoldsNeed(const DIRECTION_SEQ_DATA& d, const Round& s) {
    switch (d.NEED_TYPE) {
        case 1:
        case 2: return s.completed.count(d.NEED_INDEX) != 0;
        case 3: return s.cutScenes.count(d.NEED_INDEX) != 0;
        case 4: return s.selects.count(d.NEED_INDEX) != 0;
        default: return false;
    }
}

// The episode the game plays for the round, as PlayMainStory picks: the last conditional row
// that holds, else the first unconditional one; side stories never play as episodes.
template <class Round>
const DIRECTION_SEQ_DATA* ChooseMain(const ContentTree& tree, const Round& s) {
    const DIRECTION_SEQ_DATA* chosen = nullptr;
    for (const auto& r : tree.directions.rows) {
        const auto& d = r.data;
        if (d.SCEN_NUMBER != s.mainIndex || d.TYPE == kSideStory) continue;
        if (d.NEED_TYPE == 0) {
            if (!chosen) chosen = &d;
        } else if (HoldsNeed(d, s)) {
            chosen = &d;
        }
    }
    return chosen;
}

class StoryWalker {
public:
    static StoryReach Walk(const ContentTree& tree);
    static std::string EpisodeKey(const BASE_DIRECTION_SEQ_DATA& d) { return d.DIRECTION_FILE + "|" + d.SCRIPT_FILE; }
};

}  // namespace pack
