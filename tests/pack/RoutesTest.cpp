/*
 * Checks the list of routes through a story, from the first direction to an ending, a bad ending,
 * a dead end or a side story. Each test starts from the PackTree story, edits its tables if
 * needed, and has RoutesOf write, load and list it. The same list is then checked as data and as
 * the text, graph and bot script made from it. Edits in a test add up, because the tree is kept
 * between calls.
 */
#include "BotPlay.h"
#include "ContentTree.h"
#include "PackTree.h"
#include "Routes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The loaded tree goes back through content because Format, Dot and Script need the same tree the
// list was made from. Any problem found while loading fails the test, so even an edited story must
// load without one.
pack::RouteList RoutesOf(PackTree& tree, pack::ContentTree& content) {
    pack::Diagnostics diag;
    content = pack::ContentTree::Load(tree.Write(), diag);
    EXPECT_TRUE(diag.Empty()) << diag.Format("");
    return pack::Routes::List(content);
}

using Lines = std::vector<std::pair<int, int>>;

TEST(Routes, EveryChoiceToItsEndingBadEndingOrSideStory) {
    PackTree tree;
    pack::ContentTree content;
    pack::RouteList list = RoutesOf(tree, content);
    ASSERT_EQ(list.routes.size(), 4u) << pack::Routes::Format(content, list);
    EXPECT_FALSE(list.truncated);
    const pack::Route& happy = list.routes[0];
    ASSERT_EQ(happy.choices.size(), 1u);
    EXPECT_EQ(happy.choices[0].selectIndex, 101);
    EXPECT_EQ(happy.choices[0].option, 1);
    EXPECT_EQ(happy.choices[0].caption, "줄 3");
    EXPECT_EQ(happy.ending, 10);
    EXPECT_EQ(happy.directions, (std::vector<int>{1, 2, 10}));
    EXPECT_EQ(happy.lines, (Lines{{1, 1}, {1, 2}, {1, 4}, {1, 9}, {2, 1}, {2, 2}, {10, 1}, {10, 2}}));
    // Eight lines of three characters at the default speed, each with its pause.
    EXPECT_NEAR(happy.seconds, 8 * (3 * 0.25 + 0.25), 1e-6);

    const pack::Route& bad = list.routes[1];
    EXPECT_EQ(bad.choices.at(0).option, 2);
    EXPECT_EQ(bad.badEnding, 20);
    EXPECT_EQ(bad.ending, 0);
    EXPECT_EQ(bad.lines, (Lines{{1, 1}, {1, 2}, {1, 6}, {1, 7}})) << "the escape line ends the episode";

    EXPECT_EQ(list.routes[2].choices.at(0).selectIndex, 103);
    EXPECT_EQ(list.routes[2].ending, 11) << "without 101 only the normal ending qualifies";
    EXPECT_EQ(list.routes[3].sideStory, 5);
    EXPECT_EQ(list.routes[3].lines, (Lines{{5, 1}, {5, 2}}));

    std::string text = pack::Routes::Format(content, list);
    for (const char* part : {"route 1: happy ending 10, 8 lines, ~0m08s", "  1:2 option 1 (101) \"줄 3\"", "route 2: bad ending 20",
                             "route 4: side story 5", "4 route(s)\n"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    std::string dot = pack::Routes::Dot(content, list);
    EXPECT_NE(dot.find("d1_o101 [penwidth=2.5, xlabel=\"routes 1\"];"), std::string::npos) << dot;
    EXPECT_NE(dot.find("B20 [penwidth=2.5, xlabel=\"routes 2\"];"), std::string::npos) << dot;
    EXPECT_EQ(dot.substr(dot.size() - 2), "}\n");
}

TEST(Routes, LinkedDirectionsHiddenEndingsAndRoundsWithoutEnding) {
    PackTree tree;
    // Choice 103 plays direction 2 straight away; a hidden ending needs 101 like the happy one.
    tree.Row("Scripts/SELECT.json", "SELECT_INDEX", 103)["DIR_INDEX"] = 2;
    // This is a copy, not a reference, so the original happy ending keeps its number and the
    // push_back below cannot invalidate it.
    Json hidden = tree.Row("Scripts/ENDING_SEQ.json", "INDEX", 10);
    hidden["INDEX"] = 12;
    hidden["TYPE"] = 91;
    tree.Rows("Scripts/ENDING_SEQ.json").push_back(hidden);
    pack::ContentTree content;
    pack::RouteList list = RoutesOf(tree, content);
    std::string text = pack::Routes::Format(content, list);
    ASSERT_EQ(list.routes.size(), 5u) << text;
    EXPECT_EQ(list.routes[0].ending, 10);
    EXPECT_EQ(list.routes[1].ending, 12);
    // These are route numbers counted from 1, not positions: 1 is routes[0] with happy ending 10,
    // and 4 is routes[3] with normal ending 11.
    EXPECT_EQ(list.routes[1].earlier, (std::vector<int>{1, 4})) << "a happy and a normal round first\n" << text;
    EXPECT_EQ(list.routes[3].directions, (std::vector<int>{1, 2, 11})) << text;

    // A common line that escapes, met right after a branch ends, is still shown (then the episode ends).
    tree.Row("Scripts/P.json", "INDEX", 9)["ESCAPE"] = 1;
    list = RoutesOf(tree, content);
    ASSERT_GE(list.routes.size(), 4u);
    EXPECT_EQ(list.routes[3].lines, (Lines{{1, 1}, {1, 2}, {1, 9}, {2, 1}, {2, 2}, {11, 1}, {11, 2}})) << pack::Routes::Format(content, list);

    // A choice that leads on to a direction no table has: listed where it breaks, and the bot's
    // script waits there for what the tables promise.
    tree.Row("Scripts/SELECT.json", "SELECT_INDEX", 103)["DIR_INDEX"] = 77;
    list = RoutesOf(tree, content);
    // The route is looked up by its dead end, so its place in the list does not matter. The
    // iterator points into list and is no longer valid once list is assigned again below.
    auto dead = std::find_if(list.routes.begin(), list.routes.end(), [](const pack::Route& r) { return r.deadEnd == 77; });
    ASSERT_NE(dead, list.routes.end()) << pack::Routes::Format(content, list);
    EXPECT_EQ(dead->ending, 0);
    EXPECT_NE(pack::Routes::Format(content, list).find("LEADS NOWHERE: direction 77"), std::string::npos);
    EXPECT_NE(pack::BotPlay::Script(content, *dead).find("skip-line\nuntil-line 77 1 10\n"), std::string::npos);

    // No ending qualifies: the route is still listed, marked for the writer.
    tree.Rows("Scripts/ENDING_SEQ.json") = Json::array();
    list = RoutesOf(tree, content);
    EXPECT_NE(pack::Routes::Format(content, list).find("NO ENDING"), std::string::npos);
}

}  // namespace
