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

class StoryWalker {
public:
    static StoryReach Walk(const ContentTree& tree);
    static std::string EpisodeKey(const BASE_DIRECTION_SEQ_DATA& d) { return d.DIRECTION_FILE + "|" + d.SCRIPT_FILE; }
};

}  // namespace pack
