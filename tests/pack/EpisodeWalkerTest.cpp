/*
 * Checks which lines of an episode are played when certain choices are offered, and what each way
 * through it leads to. A test lists its lines and choices as short tuples, Story turns them into
 * an episode and a select table held in memory, and Walk runs the walker over both. In these
 * tuples a line's second number is its branch: 0 is a common line, and a choice names the label
 * line its branch starts at.
 */
#include "EpisodeWalker.h"

#include <gtest/gtest.h>

using namespace pack;

namespace {

struct LineSpec {
    int index;
    int scriptType = 0;
    int selectCode = 0;
    int escape = 0;
    int badIndex = 0;
    int cutName = 0;
};

struct Story {
    ContentTree tree;
    Episode episode;

    Story(std::initializer_list<LineSpec> lines, std::initializer_list<SELECT_DATA> selects) {
        for (const auto& l : lines) {
            Row<EPISODE_DATA> row;
            row.data.INDEX = l.index;
            row.data.SCRIPT_TYPE = l.scriptType;
            row.data.SELECT_CODE = l.selectCode;
            row.data.ESCAPE = l.escape;
            row.data.BAD_INDEX = l.badIndex;
            row.data.CUT_SCENE.CUT_NAME = l.cutName;
            row.line = l.index + 1;
            episode.lines[l.index] = row;
        }
        for (const auto& s : selects) tree.selects.rows.push_back({s, 0});
        episode.loaded = true;
    }
    EpisodeWalk Walk(std::set<int> selects = {}, std::set<int> cuts = {}) {
        return EpisodeWalker::Walk(episode, tree, selects, cuts);
    }
};

SELECT_DATA Choice(int code, int index, int label, int dir = 0) {
    SELECT_DATA s;
    s.SELECT_CODE = code;
    s.SELECT_INDEX = index;
    s.INDEX_BUTTON = label;
    s.DIR_INDEX = dir;
    return s;
}

TEST(EpisodeWalker, ChosenBranchRunsToItsEndThenTheNextCommonLine) {
    // Label 2, branch 1 (3, 4), label 5, branch 2 (6, 7), common 8; only the second choice offered.
    Story s({{1, 0, 9}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8}}, {Choice(9, 92, 5)});
    auto walk = s.Walk();
    EXPECT_EQ(walk.played, (std::set<int>{1, 6, 7, 8}));
    EXPECT_EQ(walk.labels, (std::set<int>{5}));
    EXPECT_EQ(walk.choiceLines, (std::set<int>{1}));
}

TEST(EpisodeWalker, LabelOnACommonLineComparesEachLineWithTheOneBefore) {
    // Label 2 carries SCRIPT_TYPE 0: play continues at 3 whatever its branch, then 4 follows 3's
    // branch number; 5 breaks it and play jumps to the next common line.
    Story s({{1, 0, 9}, {2, 0}, {3, 4}, {4, 4}, {5, 5}, {6}}, {Choice(9, 91, 2)});
    EXPECT_EQ(s.Walk().played, (std::set<int>{1, 3, 4, 6}));
}

TEST(EpisodeWalker, PlayStopsAtAGapAndAfterAnEscapeLine) {
    Story gap({{1}, {2}, {4}}, {});
    EXPECT_EQ(gap.Walk().played, (std::set<int>{1, 2}));
    Story escape({{1}, {2, 0, 0, 1}, {3}}, {});
    EXPECT_EQ(escape.Walk().played, (std::set<int>{1, 2}));
    // An escape line that opens a choice ends the episode once the choice is taken.
    Story escapeChoice({{1, 0, 9, 1}, {2, 1}, {3, 1}, {4}}, {Choice(9, 91, 2)});
    EXPECT_EQ(escapeChoice.Walk().played, (std::set<int>{1}));
}

TEST(EpisodeWalker, OutcomesCarryBadCourseNextDirectionAndAskedFacts) {
    Story s({{1, 0, 9}, {2, 1}, {3, 1, 0, 0, 77, 105}, {4, 1, 0, 1}, {5, 2}, {6, 2, 0, 0, 0, 106}, {7}},
            {Choice(9, 91, 2), Choice(9, 92, 5, 300)});
    auto walk = s.Walk({91, 92}, {106});
    ASSERT_EQ(walk.outcomes.size(), 2u);
    bool bad = false, linked = false;
    // The test does not depend on the order of the outcomes: each is recognised by its value, and
    // the two flags prove that both turned up.
    for (const auto& o : walk.outcomes) {
        if (o.badIndex == 77) {
            bad = true;
            EXPECT_EQ(o.selects, (std::set<int>{91}));
            EXPECT_TRUE(o.cutScenes.empty());  // 105 is not asked about
        }
        if (o.dirIndex == 300) {
            linked = true;
            EXPECT_EQ(o.selects, (std::set<int>{92}));
            EXPECT_EQ(o.cutScenes, (std::set<int>{106}));
            EXPECT_EQ(o.taken, (std::vector<int>{92}));
        }
    }
    EXPECT_TRUE(bad);
    EXPECT_TRUE(linked);
    EXPECT_EQ(walk.played, (std::set<int>{1, 3, 4, 6, 7}));
    EXPECT_TRUE(walk.flow.count({0, 1}));
    EXPECT_TRUE(walk.flow.count({91, -1}));
}

TEST(EpisodeWalker, GroupWithoutRowsOrLabelsGoesNowhere) {
    Story s({{1, 0, 9}, {2}}, {Choice(9, 91, 40)});
    auto walk = s.Walk();
    EXPECT_EQ(walk.played, (std::set<int>{1}));
    EXPECT_TRUE(walk.outcomes.empty());
}

}  // namespace
