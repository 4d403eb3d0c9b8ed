#pragma once
#include "ContentTree.h"

#include <string>

namespace pack {

// The story as a Graphviz graph: directions with their choice groups and choices, the flow
// between them, bad endings, next-direction links, the episodes that follow, the endings with
// what they need, and the side stories with what unlocks them.
class StoryGraph {
public:
    static std::string Dot(const ContentTree& tree);
};

}  // namespace pack
