/*
 * Runs the include checker on two trees. The first test checks the real sources: no include
 * against the layers, no file cycle, no file without a layer, and exactly the component cycles
 * listed in a text file. The second writes a small tree of planted includes to the temporary
 * folder and compares the full report, so that a checker that misses something cannot make the
 * first test pass unnoticed.
 */
#include "IncludeLayers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;

namespace {
// One indented line per entry, for the failure messages.
std::string Lines(const std::vector<std::string>& list) {
    std::string all;
    for (const std::string& l : list) all += "  " + l + "\n";
    return all;
}
}  // namespace

// The component cycles the tree had when the check came: each one that goes is struck from
// KnownCycles.txt, and no new one may come.
TEST(IncludeLayersTest, TheSourceTreeKeepsTheLayerOrderAndGainsNoCycle) {
    IncludeReport report = CheckIncludeLayers(NM_SOURCE_DIR);
    EXPECT_TRUE(report.upward.empty()) << "includes against the layer order:\n" << Lines(report.upward);
    EXPECT_TRUE(report.fileCycles.empty()) << "headers that include each other:\n" << Lines(report.fileCycles);
    EXPECT_TRUE(report.unplaced.empty()) << "files in no layer (give their folder its place in tests/layers/IncludeLayers.cpp, "
                                            "README and docs/architecture.md):\n"
                                         << Lines(report.unplaced);

    std::vector<std::string> known;
    std::ifstream in(fs::path(NM_SOURCE_DIR) / "tests/layers/KnownCycles.txt");
    // Without this stop an unreadable list would count as empty, and all the old cycles would be
    // reported as new.
    ASSERT_TRUE(in) << "tests/layers/KnownCycles.txt is missing";
    // Blank lines and lines starting with # are skipped. The rest must match the report's text
    // exactly, such as "a, b, c" with the names in order.
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') known.push_back(line);
    // set_difference needs both lists sorted; the report's component cycles arrive sorted.
    std::sort(known.begin(), known.end());
    // Whole groups are compared as text. If "a, b, c" shrinks to "a, b", the new text lands in
    // added and the old one in gone, so both checks fail until the list is updated.
    std::vector<std::string> added, gone;
    std::set_difference(report.componentCycles.begin(), report.componentCycles.end(), known.begin(), known.end(),
                        std::back_inserter(added));
    std::set_difference(known.begin(), known.end(), report.componentCycles.begin(), report.componentCycles.end(),
                        std::back_inserter(gone));
    EXPECT_TRUE(added.empty()) << "components that now use each other (break the cycle, e.g. with a callback "
                                  "handed down or a forward declaration):\n"
                               << Lines(added);
    EXPECT_TRUE(gone.empty()) << "cycles no longer there; strike them from tests/layers/KnownCycles.txt "
                                 "(a group that only shrank is listed again with its members now):\n"
                              << Lines(gone) << "now:\n" << Lines(report.componentCycles);
}

TEST(IncludeLayersTest, ReportsUpwardIncludesAcrossClientServerAndToolsAndEachCycle) {
    fs::path root = fs::temp_directory_path() / ("nm_layers_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // Files left from an earlier run under the same name would be scanned too.
    fs::remove_all(root);
    // Makes the folders on the way. The stream is a temporary, so the file is closed and complete
    // when the statement ends.
    auto write = [&](const std::string& rel, const std::string& text) {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel) << text;
    };
    write("src/core/A.h", "#pragma once\n#include \"story/B.h\"\n");
    write("src/story/B.h", "#pragma once\n#include \"story/C.h\"\n");
    // Closes two cycles, one with B and one through A. "B.h" is found beside the file, and the
    // include in angle brackets is ignored.
    write("src/story/C.h", "#pragma once\n#include \"B.h\"\n#include <vector>\n#include \"core/A.h\"\n");
    // Gone.h does not exist, so that include is skipped without a report.
    write("src/screens/D.cpp", "#include \"story/C.h\"\n#include \"shared/Gone.h\"\n");
    // Only the core include is wrong: the server may use its own files and the layers up to
    // shared, which takes in engine/meta.
    write("server/S.cpp", "#include \"S.h\"\n#include \"core/A.h\"\n#include \"engine/meta/M.h\"\n");
    write("server/S.h", "#pragma once\n");
    write("src/engine/meta/M.h", "#pragma once\n");
    write("tools/pack/T.cpp", "#include \"screens/D.cpp\"\n#include \"server/S.h\"\n");
    // Allowed, since app alone among the client layers may include the server. The bare name is
    // found through the server folder, as it is for story/E.cpp, where it is reported.
    write("src/app/main.cpp", "#include \"S.h\"\n#include \"cli/Cli.h\"\n");
    write("src/cli/Cli.h", "#pragma once\n#include \"core/A.h\"\n");
    write("server/main.cpp", "#include \"cli/Cli.h\"\n");
    write("src/gadgets/G.h", "#pragma once\n");
    write("src/story/E.cpp", "#include \"S.h\"\n");
    // A list and its slot: each header alone is fine, each source includes the other's header.
    write("src/screens/List.h", "#pragma once\n");
    // No file cycle arises, as neither header includes anything. The loop appears only when a
    // header and its source count as one component.
    write("src/screens/List.cpp", "#include \"screens/List.h\"\n#include \"screens/Slot.h\"\n");
    write("src/screens/Slot.h", "#pragma once\n");
    write("src/screens/Slot.cpp", "#include \"Slot.h\"\n#include \"List.h\"\n");
    IncludeReport report = CheckIncludeLayers(root);
    fs::remove_all(root);

    // These come in the order of the walk, so they are sorted before comparing.
    std::sort(report.upward.begin(), report.upward.end());
    EXPECT_EQ(report.upward, (std::vector<std::string>{
                                 "server/S.cpp:2: server may not include core (src/core/A.h)",
                                 "src/cli/Cli.h:2: cli may not include core (src/core/A.h)",
                                 "src/core/A.h:2: core may not include story (src/story/B.h)",
                                 "src/story/E.cpp:1: story may not include server (server/S.h)",
                                 "tools/pack/T.cpp:2: tools may not include server (server/S.h)",
                             }));
    std::sort(report.fileCycles.begin(), report.fileCycles.end());
    EXPECT_EQ(report.fileCycles, (std::vector<std::string>{
                                     "src/core/A.h -> src/story/B.h -> src/story/C.h -> src/core/A.h",
                                     "src/story/B.h -> src/story/C.h -> src/story/B.h",
                                 }));
    EXPECT_EQ(report.unplaced, std::vector<std::string>{"src/gadgets/G.h"});
    // One group for A, B and C, although they form two file cycles.
    EXPECT_EQ(report.componentCycles, (std::vector<std::string>{
                                          "src/core/A, src/story/B, src/story/C",
                                          "src/screens/List, src/screens/Slot",
                                      }));
}
