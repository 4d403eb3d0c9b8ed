#pragma once
#include "ContentTree.h"

#include <string>
#include <utility>
#include <vector>

namespace pack {

// One choice a route takes.
struct RouteChoice {
    int direction = 0;
    int line = 0;         // the line that opens the choice
    int selectCode = 0;
    int selectIndex = 0;
    int option = 0;       // 1-based position among the group's options (left is 1 for pictures)
    std::string caption;  // the option's label line
    int price = 0;        // clovers
    bool advertisement = false;
    bool picture = false;
    bool timed = false;
    bool timeOut = false;  // a timed choice whose only free option is this one: the route lets it run out
};

// One play of the story from the prologue to an ending or a bad ending (or of a side story
// from its first line to its end).
struct Route {
    int number = 0;  // 1-based, in the order listed
    std::vector<int> directions;  // in play order, the ending's row last
    std::vector<RouteChoice> choices;
    std::vector<std::pair<int, int>> lines;  // (direction, line) in the order shown
    std::vector<int> cutScenes;  // seen on the way (side stories can unlock by them)
    int ending = 0;     // ENDING_SEQ INDEX the round closes with
    int badEnding = 0;  // BAD_INDEX the route runs into
    int sideStory = 0;  // direction INDEX when this is a side story's route
    int deadEnd = 0;    // the direction a choice leads on to that no table row has
    // Routes closing the ending types this one needs finished in earlier rounds (the ending
    // selector offers the hidden ending only then).
    std::vector<int> earlier;
    double seconds = 0;  // reading time at the default typing speed
};

struct RouteList {
    std::vector<Route> routes;
    bool truncated = false;  // more plays than kMaxRoutes: the list is incomplete
    static constexpr size_t kMaxRoutes = 20000;
};

// Lists every route the story tables allow, walking lines and branches as the player does and
// choosing each next episode and the ending as the director does.
class Routes {
public:
    static RouteList List(const ContentTree& tree);
    // A text table, a block a route: captions taken, the ending, lines and reading time.
    static std::string Format(const ContentTree& tree, const RouteList& list);
    // The story graph with each option and ending marked with the routes through it.
    static std::string Dot(const ContentTree& tree, const RouteList& list);
};

}  // namespace pack
