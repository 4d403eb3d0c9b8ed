/*
 * Checks that the routes of a story tree are covered by a few plans, and that a plan or a single
 * route turns into a text script of taps and waits. The tree is written and loaded, its routes are
 * listed, the list is covered, and a script is made from a chosen plan. A plan is a row of legs
 * played one after another, each pointing at a route, so something that needs earlier rounds, such
 * as a side story or a hidden ending, comes after them in the same plan.
 */
#include "BotPlay.h"
#include "ContentTree.h"
#include "PackTree.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(BotPlay, CoversEveryChoiceAndEndingAndScriptsTheRoute) {
    PackTree tree;
    pack::Diagnostics diag;
    pack::ContentTree content = pack::ContentTree::Load(tree.Write(), diag);
    ASSERT_TRUE(diag.Empty()) << diag.Format("");
    pack::RouteList list = pack::Routes::List(content);
    std::vector<pack::BotPlay::Plan> cover = pack::BotPlay::Cover(content, list);
    ASSERT_EQ(cover.size(), 3u) << "each of the three prologue choices once";
    std::set<int> endings, bad;
    for (const auto& plan : cover)
        for (const pack::Route* r : plan.legs) {
            // 0 means the route has no such ending, so it must stay out of the sets compared
            // below.
            if (r->ending) endings.insert(r->ending);
            if (r->badEnding) bad.insert(r->badEnding);
        }
    EXPECT_EQ(endings, (std::set<int>{10, 11}));
    EXPECT_EQ(bad, (std::set<int>{20}));
    // The side story (it opens once direction 2 is finished) follows a round through 2, of the
    // player with the least to read.
    auto host = std::find_if(cover.begin(), cover.end(), [](const auto& p) { return p.legs.back()->sideStory == 5; });
    ASSERT_NE(host, cover.end());
    // The main round comes first and the side story last, and the lines below read leg 0 as the
    // round.
    ASSERT_EQ(host->legs.size(), 2u);
    const pack::Route& round = *host->legs[0];
    EXPECT_TRUE(std::count(round.directions.begin(), round.directions.end(), 2));
    EXPECT_NE(round.ending, 0);
    for (const auto& plan : cover) {
        double t = 0;
        for (const pack::Route* r : plan.legs) t += r->seconds;
        // Other plans that finish with an ending must take at least as long as the host's main
        // round. The addresses are compared because host is an iterator into cover.
        if (&plan != &*host && plan.legs.back()->ending) EXPECT_GE(t, round.seconds);
    }
    std::string withSide = pack::BotPlay::Script(content, *host);
    const std::string first = "# route " + std::to_string(round.number) + " 4\n";
    const std::string parts[] = {first, "until-top UILobby 120\nframes 30\n# route 4\nframes 40\ntap UILobby/Root/Menu/BtnSideStory\n",
                                 "Grid/000/Thumbnail\n", "tap UISideStoryPopup/Root/BtnBuy\n",
                                 "tap UISideStoryPopup/Root/BtnPlay\nuntil-line 5 1\nuntil-line 5 2\nskip-line\n"};
    for (const std::string& part : parts)
        EXPECT_NE(withSide.find(part), std::string::npos) << part << "\n---\n" << withSide;

    // The happy route: every line it shows waited for in order, its choice by place, the next
    // episode from the lobby.
    std::string script = pack::BotPlay::Script(content, list.routes[0]);
    for (const char* part : {"until-line 1 2\nchoose 1\nuntil-line 1 4\nuntil-line 1 9\nskip-line\nuntil-top UILobby 60\n"
                             "frames 40\ntap UILobby/Root/BtnPlay\nuntil-line 2 1\n",
                             "frames 40\ntap UILobby/Root/BtnPlay\nuntil-line 10 1\nuntil-line 10 2\nskip-line\nuntil-top UILobby 120\n"})
        EXPECT_NE(script.find(part), std::string::npos) << part << "\n---\n" << script;
    std::string badScript = pack::BotPlay::Script(content, list.routes[1]);
    EXPECT_NE(badScript.find("until-line 1 7\nskip-line\nuntil-top UIBadEndCard 10\nframes 90\ntap UIBadEndCard/Dim\nuntil-top UIBasePopup 10\n"), std::string::npos) << badScript;
}

TEST(BotPlay, AHiddenEndingIsPlayedByAPlayerWhoFinishedItsEarlierRounds) {
    PackTree tree;
    Json hidden = tree.Row("Scripts/ENDING_SEQ.json", "INDEX", 10);
    // The row is a copy, so ending 10 stays and the tree gains a third ending next to 10 and 11.
    hidden["INDEX"] = 12;
    hidden["TYPE"] = 91;
    hidden["DIRECTION_FILE"] = "S";
    tree.Rows("Scripts/ENDING_SEQ.json").push_back(hidden);
    pack::Diagnostics diag;
    pack::ContentTree content = pack::ContentTree::Load(tree.Write(), diag);
    ASSERT_TRUE(diag.Empty()) << diag.Format("");
    pack::RouteList list = pack::Routes::List(content);
    std::vector<pack::BotPlay::Plan> cover = pack::BotPlay::Cover(content, list);
    ASSERT_FALSE(cover.empty());
    const pack::BotPlay::Plan& first = cover[0];
    ASSERT_GE(first.legs.size(), 3u) << "a happy round, a normal round, then the hidden ending";
    EXPECT_EQ(first.legs[2]->ending, 12);
    // earlier holds the numbers of the rounds the hidden ending needs first, and the plan must
    // open with the first of them.
    EXPECT_EQ(first.legs[0]->number, first.legs[2]->earlier.at(0));
    std::set<int> endings;
    for (const auto& plan : cover)
        for (const pack::Route* r : plan.legs) endings.insert(r->ending);
    EXPECT_TRUE(endings.count(10) && endings.count(11) && endings.count(12));

    std::string script = pack::BotPlay::Script(content, first);
    // The later rounds start from the lobby; the ending selector is answered for the hidden one.
    EXPECT_NE(script.find("until-top UILobby 120\nframes 30\n# route " + std::to_string(first.legs[1]->number) + "\nframes 40\ntap UILobby/Root/BtnPlay\n"),
              std::string::npos)
        << script;
    EXPECT_NE(script.find("tap UILobby/Root/BtnPlay\nuntil-top UIBasePopup 30\nframes 30\ntap UIBasePopup/Root/BtnConfirm\nframes 30\n"
                          "tap UIEndingSelector/Root/True\nuntil-line 12 1\n"),
              std::string::npos)
        << script;
    // The first and last match are the same only when the name occurs once; the check above has
    // already found it.
    EXPECT_EQ(script.find("UIEndingSelector"), script.rfind("UIEndingSelector")) << "only the hidden round meets the selector";
}

}  // namespace
