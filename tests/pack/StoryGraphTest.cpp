#include "ContentTree.h"
#include "PackTree.h"
#include "StoryGraph.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::string GraphOf(PackTree& tree) {
    pack::Diagnostics diag;
    auto content = pack::ContentTree::Load(tree.Write(), diag);
    EXPECT_TRUE(diag.Empty()) << diag.Format("");
    return pack::StoryGraph::Dot(content);
}

TEST(StoryGraph, DrawsChoicesBranchesEndingsAndUnlocks) {
    PackTree tree;
    std::string dot = GraphOf(tree);
    EXPECT_EQ(dot.rfind("digraph story {", 0), 0u);
    EXPECT_EQ(std::count(dot.begin(), dot.end(), '{'), std::count(dot.begin(), dot.end(), '}'));
    for (const char* part : {
             "d1 -> d1_c2;",           // start of the prologue to its choice group
             "d1_c2 -> d1_o101;",      // the group offers its choices
             "d1_o101 -> d1_end;",     // a branch runs to the end of the episode
             "d1_o102 -> B20",         // a bad branch
             "d1_end -> d2;",          // the next episode
             "d2_end -> endings;",     // the last episode leads to the ending choice
             "endings -> d10 [label=\"after 2\\nneeds 101\"]",
             "unlock_5 -> d5",         // a side story and its unlock
             "label=\"if story 2\"",
         })
        EXPECT_NE(dot.find(part), std::string::npos) << part << "\n" << dot;
}

TEST(StoryGraph, ConditionalRowsAndNextDirections) {
    PackTree tree;
    Json alt = tree.Row("Scripts/DIRECTION_SEQ.json", "INDEX", 2);
    alt["INDEX"] = 3;
    alt["NEED_TYPE"] = 4;
    alt["NEED_INDEX"] = 103;
    Json extra = tree.Row("Scripts/DIRECTION_SEQ.json", "INDEX", 2);
    extra["INDEX"] = 4;  // a second unconditional row: never chosen, so no edge leads to it
    tree.Rows("Scripts/DIRECTION_SEQ.json").push_back(alt);
    tree.Rows("Scripts/DIRECTION_SEQ.json").push_back(extra);
    tree.Row("Scripts/SELECT.json", "SELECT_INDEX", 101)["DIR_INDEX"] = 4;
    std::string dot = GraphOf(tree);
    EXPECT_NE(dot.find("d1_end -> d3 [label=\"if choice 103\"];"), std::string::npos) << dot;
    EXPECT_NE(dot.find("d1_o101 -> d4 [style=dashed"), std::string::npos) << dot;
    EXPECT_EQ(dot.find("d1_end -> d4"), std::string::npos) << dot;
}

}  // namespace
