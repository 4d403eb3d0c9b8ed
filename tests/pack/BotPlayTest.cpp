#include "BotPlay.h"
#include "ContentTree.h"
#include "PackTree.h"

#include <gtest/gtest.h>

namespace {

TEST(BotPlay, CoversEveryChoiceAndEndingAndScriptsTheRoute) {
    PackTree tree;
    pack::Diagnostics diag;
    pack::ContentTree content = pack::ContentTree::Load(tree.Write(), diag);
    ASSERT_TRUE(diag.Empty()) << diag.Format("");
    pack::RouteList list = pack::Routes::List(content);
    std::vector<const pack::Route*> cover = pack::BotPlay::Cover(list);
    ASSERT_EQ(cover.size(), 3u) << "each of the three prologue choices once; the side story plays apart";
    std::set<int> endings, bad;
    for (const pack::Route* r : cover) {
        EXPECT_EQ(r->sideStory, 0);
        if (r->ending) endings.insert(r->ending);
        if (r->badEnding) bad.insert(r->badEnding);
    }
    EXPECT_EQ(endings, (std::set<int>{10, 11}));
    EXPECT_EQ(bad, (std::set<int>{20}));

    // The happy route: every line it shows waited for in order, its choice by place, the next
    // episode from the lobby.
    std::string script = pack::BotPlay::Script(content, list.routes[0]);
    for (const char* part : {"until-line 1 2\nchoose 1\nuntil-line 1 4\nuntil-line 1 9\nskip-line\nuntil-top UILobby 60\n"
                             "tap UILobby/Root/BtnPlay\nuntil-line 2 1\n",
                             "tap UILobby/Root/BtnPlay\nuntil-line 10 1\nuntil-line 10 2\nskip-line\nuntil-top UILobby 120\n"})
        EXPECT_NE(script.find(part), std::string::npos) << part << "\n---\n" << script;
    std::string badScript = pack::BotPlay::Script(content, list.routes[1]);
    EXPECT_NE(badScript.find("until-line 1 7\nskip-line\nuntil-top UIBasePopup 10\n"), std::string::npos) << badScript;
}

}  // namespace
