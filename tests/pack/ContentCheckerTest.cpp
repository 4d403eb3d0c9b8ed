/*
 * Checks that the content checker finds what is broken in a story tree and says where, and that it
 * stays silent on sound trees. PackTree gives a test a small complete story held in memory; the
 * test edits it, and checking writes it to disk and collects the problems, so edits must come
 * before the check. A table of broken trees drives one test that looks for a problem with the
 * right file, line and message part. The tests after it cover cases that need an exact set of
 * problems or none, the sample content, and the reading of code lists.
 */
#include "ContentChecker.h"
#include "PackTree.h"
#include "PreparedTree.h"

#include <gtest/gtest.h>

#include <functional>

using pack::ContentChecker;
using pack::Diagnostics;

namespace {

std::string Describe(const Diagnostics& d) { return d.Format(""); }

// Passes no art trees, so these tests need no asset files and a missing picture or voice is no
// problem here.
Diagnostics CheckTree(PackTree& tree) { return ContentChecker::Check(tree.Write(), PackTree::ClientCodes()); }

// One way to break the base tree, with the problem it must cause. An edit goes through Row, which
// finds a row by the value of a key, or Rows, which gives access by position. Whole files are left
// out through removed, or replaced through raw by text that a Json value could not hold, such as
// an array cut short or the number 6E50001.
struct BrokenTree {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    // Cases that erase by position depend on the order of the base tree's rows: in
    // STRING_SERVER.json, erase(8) must hit text code 700 and erase(7) code 13. Where one edit
    // would break a second rule, some cases repair the rest, for example by renumbering a line's
    // text along with the line.
    std::function<void(PackTree&)> breakIt;
    const char* file;  // where the problem must be reported
    int line;          // 0: the whole file
    const char* message;  // part of the message
};

// Rows of the base tree sit on line index + 2 of their file.
const BrokenTree kBrokenTrees[] = {
    {"EpisodeFileMissing", [](PackTree& t) { t.removed.push_back("Scripts/E1.json"); },
     "Scripts/DIRECTION_SEQ.json", 3, "names the file Scripts/E1.json, which is missing"},
    {"LineTextFileMissing", [](PackTree& t) { t.removed.push_back("Scripts/Korean/END.json"); },
     "Scripts/ENDING_SEQ.json", 2, "names the file Scripts/Korean/END.json, which is missing"},
    {"FixedTableMissing", [](PackTree& t) { t.removed.push_back("Scripts/BAD_ENDING.json"); },
     "Scripts/BAD_ENDING.json", 0, "missing file"},
    {"DirectionFileLeavesTheTree", [](PackTree& t) { t.Row("Scripts/DIRECTION_SEQ.json", "INDEX", 2)["DIRECTION_FILE"] = "../E1"; },
     "Scripts/DIRECTION_SEQ.json", 3, "is not a file name in the tree"},
    {"NotJson", [](PackTree& t) { t.raw["Scripts/SELECT.json"] = "[\n  {\"SELECT_CODE\": 1,\n"; },
     "Scripts/SELECT.json", 3, "not valid JSON"},
    {"NumberTooLarge", [](PackTree& t) { t.raw["Scripts/VALUE.json"] = "[\n  {\"INDEX\": 1,\n   \"VALUE\": 6E50001}\n]\n"; },
     "Scripts/VALUE.json", 3, "not valid JSON: number overflow parsing '6E50001'"},
    {"NotAnArray", [](PackTree& t) { t.raw["Scripts/VALUE.json"] = "{}\n"; },
     "Scripts/VALUE.json", 1, "must be a JSON array"},
    {"NumberAsText", [](PackTree& t) { t.Row("Scripts/E1.json", "INDEX", 2)["SELECT_CODE"] = "0"; },
     "Scripts/E1.json", 3, "malformed row: SELECT_CODE should be a whole number"},
    {"MisspelledKey", [](PackTree& t) { t.Row("Scripts/P.json", "INDEX", 9)["ESCAP"] = 1; },
     "Scripts/P.json", 10, "unknown key \"ESCAP\""},
    {"NestedRecordWrongKind", [](PackTree& t) { t.Row("Scripts/P.json", "INDEX", 1)["BG"] = "STUDIO"; },
     "Scripts/P.json", 2, "BG should be an object"},
    {"DuplicateLineIndex", [](PackTree& t) { t.Row("Scripts/E1.json", "INDEX", 2)["INDEX"] = 1; },
     "Scripts/E1.json", 3, "duplicate INDEX 1 (first on line 2)"},
    {"DuplicateSelectIndex", [](PackTree& t) { t.Row("Scripts/SELECT.json", "SELECT_INDEX", 103)["SELECT_INDEX"] = 101; },
     "Scripts/SELECT.json", 4, "duplicate SELECT_INDEX 101"},
    {"EndingIndexIsADirectionIndex", [](PackTree& t) { t.Row("Scripts/ENDING_SEQ.json", "INDEX", 11)["INDEX"] = 2; },
     "Scripts/ENDING_SEQ.json", 3, "INDEX 2 is also used in Scripts/DIRECTION_SEQ.json"},
    {"SelectCodeWithoutRows", [](PackTree& t) { t.Row("Scripts/P.json", "INDEX", 2)["SELECT_CODE"] = 7; },
     "Scripts/P.json", 3, "SELECT_CODE 7 has no rows"},
    {"LabelLineMissing", [](PackTree& t) { t.Row("Scripts/SELECT.json", "SELECT_INDEX", 103)["INDEX_BUTTON"] = 42; },
     "Scripts/P.json", 3, "choice 103 of SELECT_CODE 1 names label line 42"},
    {"LabelLineWithoutText", [](PackTree& t) { t.Rows("Scripts/Korean/P.json").erase(7); },
     "Scripts/P.json", 9, "label line 8 of choice 103 has no text"},
    {"TextForNoLine", [](PackTree& t) { t.Rows("Scripts/Korean/E1.json").push_back({{"INDEX", 3}, {"SCRIPT", "x"}}); },
     "Scripts/Korean/E1.json", 4, "text for line 3"},
    {"ClientTextCodeMissing", [](PackTree& t) { t.Rows("Scripts/Korean/STRING_SERVER.json").erase(8); },
     "Scripts/Korean/STRING_SERVER.json", 0, "text code 700 (used by the client)"},
    {"DescriptionTextMissing", [](PackTree& t) { t.Row("Scripts/DIRECTION_SEQ.json", "INDEX", 2)["STRING_INDEX"] = 999; },
     "Scripts/DIRECTION_SEQ.json", 3, "text code 999 (direction description)"},
    {"SpeakerNameMissing",
     [](PackTree& t) {
         t.Rows("Scripts/Korean/STRING_SERVER.json").erase(7);  // 13
         t.Row("Scripts/E1.json", "INDEX", 2)["CHARACTER"] = {{"CHAR_CODE", 13}};
         t.files["Object/CharacterConstants.asset"]["m_ListOfFacePos"].push_back({{"CODE", 13}, {"POS", {{"x", 0}, {"y", 0}}}});
     },
     "Scripts/E1.json", 3, "text code 13 (speaker name)"},
    {"LinesAfterAGap", [](PackTree& t) { t.Rows("Scripts/P.json").erase(8); t.Rows("Scripts/Korean/P.json").erase(8); t.Row("Scripts/P.json", "INDEX", 8)["INDEX"] = 10; t.Row("Scripts/Korean/P.json", "INDEX", 8)["INDEX"] = 10; t.Row("Scripts/SELECT.json", "SELECT_INDEX", 103)["INDEX_BUTTON"] = 3; },
     "Scripts/P.json", 9, "line numbers jump from 7 to 10"},
    {"LargestLineNumber",
     [](PackTree& t) {
         t.Row("Scripts/P.json", "INDEX", 8)["INDEX"] = 2147483647;  // a label line; the line after it cannot exist
         // The text and the choice's label number follow the line, so that no text is left without
         // a line and no label line goes missing.
         t.Row("Scripts/Korean/P.json", "INDEX", 8)["INDEX"] = 2147483647;
         t.Row("Scripts/SELECT.json", "SELECT_INDEX", 103)["INDEX_BUTTON"] = 2147483647;
     },
     "Scripts/P.json", 10, "line 9 is never played"},
    {"LineAfterTheLastLine", [](PackTree& t) { t.Row("Scripts/E1.json", "INDEX", 1)["ESCAPE"] = 1; },
     "Scripts/E1.json", 3, "line 2 is never played"},
    {"BranchLineOutOfStep", [](PackTree& t) { t.Row("Scripts/P.json", "INDEX", 4)["SCRIPT_TYPE"] = 9; },
     "Scripts/P.json", 5, "line 4 is never played"},
    {"BranchLineWithoutAChoice", [](PackTree& t) { t.Row("Scripts/E1.json", "INDEX", 2)["SCRIPT_TYPE"] = 1; },
     "Scripts/E1.json", 3, "line 2 belongs to branch 1, but it is played with no choice leading into that branch"},
    {"BranchBehindAChoiceNoLineOpens", [](PackTree& t) { t.Row("Scripts/P.json", "INDEX", 2).erase("SELECT_CODE"); },
     "Scripts/SELECT.json", 2, "SELECT_CODE 1 is opened by no line"},
    {"EndingOutranked", [](PackTree& t) { t.Row("Scripts/ENDING_SEQ.json", "INDEX", 11)["NEED_INDEX"] = Json::array({{{"INDEX", 101}}}); t.Row("Scripts/ENDING_SEQ.json", "INDEX", 11)["TYPE"] = 92; },
     "Scripts/ENDING_SEQ.json", 3, "ending 11 is reached by no sequence of choices"},
    {"EndingNeedsABadChoice", [](PackTree& t) { t.Row("Scripts/ENDING_SEQ.json", "INDEX", 10)["NEED_INDEX"] = Json::array({{{"INDEX", 102}}}); },
     "Scripts/ENDING_SEQ.json", 2, "ending 10 is reached by no sequence of choices"},
    {"RoundWithoutEnding", [](PackTree& t) { t.Rows("Scripts/ENDING_SEQ.json").erase(1); },
     "Scripts/ENDING_SEQ.json", 0, "a round finds no ending to play after direction 1 choosing 103, then direction 2"},
    {"BadEndingNoLineCarries", [](PackTree& t) { t.Rows("Scripts/BAD_ENDING.json").push_back({{"BAD_INDEX", 21}, {"SCEN_NUMBER", 1}}); },
     "Scripts/BAD_ENDING.json", 3, "bad ending 21 is reached by no sequence of choices"},
    {"BadIndexNotInTable", [](PackTree& t) { t.Row("Scripts/P.json", "INDEX", 6)["BAD_INDEX"] = 99; },
     "Scripts/P.json", 7, "BAD_INDEX 99 is not in Scripts/BAD_ENDING.json"},
    {"BadIndexWhereNoBranchStarts", [](PackTree& t) { t.Row("Scripts/P.json", "INDEX", 1)["BAD_INDEX"] = 20; },
     "Scripts/P.json", 2, "BAD_INDEX on a line that no choice's branch starts with"},
    {"ConditionNeverHolds",
     [](PackTree& t) {
         Json d = t.Row("Scripts/DIRECTION_SEQ.json", "INDEX", 2);
         d["INDEX"] = 3;
         d["NEED_TYPE"] = 4;
         d["NEED_INDEX"] = 102;
         t.Rows("Scripts/DIRECTION_SEQ.json").push_back(d);
     },
     "Scripts/DIRECTION_SEQ.json", 5, "direction 3 is never played by any round"},
    {"SecondUnconditionalRow",
     [](PackTree& t) {
         // Direction 3 differs from direction 2 only in its index. Direction 2 stands earlier in
         // the table and is picked first, so the copy never gets a turn.
         Json d = t.Row("Scripts/DIRECTION_SEQ.json", "INDEX", 2);
         d["INDEX"] = 3;
         t.Rows("Scripts/DIRECTION_SEQ.json").push_back(d);
     },
     "Scripts/DIRECTION_SEQ.json", 5, "direction 3 is never played by any round"},
    {"NextDirectionNamesNothing", [](PackTree& t) { t.Row("Scripts/SELECT.json", "SELECT_INDEX", 101)["DIR_INDEX"] = 55; },
     "Scripts/SELECT.json", 2, "DIR_INDEX 55 names no row"},
    {"SideStoryUnlockNamesNothing", [](PackTree& t) { t.Row("Scripts/DIRECTION_SEQ.json", "INDEX", 5)["NEED_INDEX"] = 77; },
     "Scripts/DIRECTION_SEQ.json", 4, "side story 5 unlocks with main-story direction 77, which does not exist"},
    {"SideStoryUnlockWrongKind", [](PackTree& t) { auto& s = t.Row("Scripts/DIRECTION_SEQ.json", "INDEX", 5); s["NEED_TYPE"] = 6; s["NEED_INDEX"] = 11; },
     "Scripts/DIRECTION_SEQ.json", 4, "unlocks with happy ending 11, which does not exist"},
    {"SideStoryNeverUnlocks", [](PackTree& t) { t.Row("Scripts/DIRECTION_SEQ.json", "INDEX", 5)["NEED_TYPE"] = 9; },
     "Scripts/DIRECTION_SEQ.json", 4, "has NEED_TYPE 9 and never unlocks"},
    {"PictureChoiceWithThreeRows", [](PackTree& t) { for (auto& r : t.Rows("Scripts/SELECT.json")) r["IMAGE"] = "IMG"; },
     "Scripts/SELECT.json", 2, "picture choice 1 has 3 rows"},
    // The screen's rule: the first row with a picture or a time limit decides, here the picture.
    {"PictureRowBeforeATimedRow",
     [](PackTree& t) {
         t.Row("Scripts/SELECT.json", "SELECT_INDEX", 101)["IMAGE"] = "IMG";
         t.Row("Scripts/SELECT.json", "SELECT_INDEX", 103)["TIME_LIMIT"] = 1;
     },
     "Scripts/SELECT.json", 2, "picture choice 1 has 3 rows"},
    {"PaidChoiceIsAnItemCode", [](PackTree& t) { auto& s = t.Row("Scripts/SELECT.json", "SELECT_INDEX", 103); s["SELECT_INDEX"] = 2000; s["QTY"] = 3; },
     "Scripts/SELECT.json", 4, "paid choice 2000 is owned as an item once bought"},
    {"ValueKeyMissing", [](PackTree& t) { t.Rows("Scripts/VALUE.json").erase(9); },
     "Scripts/VALUE.json", 0, "no row for value key 51011"},
    {"AchievementRowMissing", [](PackTree& t) { t.Rows("Scripts/ACHIEVEMENT.json").erase(26); },
     "Scripts/ACHIEVEMENT.json", 0, "26 rows for 27 achievements"},
    {"JournalStepMissing", [](PackTree& t) { t.Rows("Scripts/INVESTIGATE_JOURNAL.json").erase(4); },
     "Scripts/INVESTIGATE_JOURNAL.json", 0, "no reward for investigation step 5"},
    {"FacePositionMissing", [](PackTree& t) { t.Row("Scripts/E1.json", "INDEX", 2)["CHARACTER"] = {{"CHAR_CODE", 4}, {"CHAR_FACE", 2}}; },
     "Object/CharacterConstants.asset", 0, "no face position for character 4 (speaks at Scripts/E1.json:3)"},
    {"FaceOutOfRange", [](PackTree& t) { t.Row("Scripts/E1.json", "INDEX", 2)["CHARACTER"] = {{"CHAR_CODE", 1}, {"CHAR_FACE", 21}}; },
     "Scripts/E1.json", 3, "CHAR_FACE 21 is not a face"},
    {"PhotoOfAnUnshownCutScene", [](PackTree& t) { t.Rows("Scripts/CUTSCENE_PHOTO.json").push_back({{"INDEX", 1}, {"CUT_NAME", 101}}); t.Rows("Scripts/Korean/STRING_SERVER.json").push_back({{"INDEX", 622101}, {"STRING", "x"}}); },
     "Scripts/CUTSCENE_PHOTO.json", 2, "photo of cut scene 101, which no line shows"},
    // The lowest int once overflowed the comment-code arithmetic.
    {"PhotoOfTheLowestNumber", [](PackTree& t) { t.Rows("Scripts/CUTSCENE_PHOTO.json").push_back({{"INDEX", 1}, {"CUT_NAME", -2147483647 - 1}}); },
     "Scripts/CUTSCENE_PHOTO.json", 2, "photo of cut scene -2147483648, which no line shows"},
};

// GoogleTest finds this by the type of its argument, so it must stay in the namespace of
// BrokenTree. Without it a failing case would be printed as raw bytes.
void PrintTo(const BrokenTree& c, std::ostream* os) { *os << c.name; }

class BrokenTreeTest : public testing::TestWithParam<BrokenTree> {};

TEST_P(BrokenTreeTest, FailsNamingFileAndLine) {
    const BrokenTree& c = GetParam();
    PackTree tree;
    c.breakIt(tree);
    Diagnostics d = CheckTree(tree);
    bool found = false;
    // One edit may cause several problems, so one match is enough. File, line and message must all
    // fit the same problem, not be spread over several.
    for (const auto& p : d.Problems())
        found |= p.file == c.file && p.line == c.line && p.message.find(c.message) != std::string::npos;
    EXPECT_TRUE(found) << "expected " << c.file << ":" << c.line << ": ..." << c.message << "\ngot:\n" << Describe(d);
}

INSTANTIATE_TEST_SUITE_P(ContentChecker, BrokenTreeTest, testing::ValuesIn(kBrokenTrees),
                         [](const testing::TestParamInfo<BrokenTree>& info) { return info.param.name; });

// The ground for the table above: a problem already present in the base tree could make a broken
// case pass without its edit doing anything.
TEST(ContentChecker, BaseTreeHasNoProblems) {
    PackTree tree;
    Diagnostics d = CheckTree(tree);
    EXPECT_TRUE(d.Empty()) << Describe(d);
}

// The game never plays a side story as an episode, so sharing an episode's number is harmless.
TEST(ContentChecker, SideStoryWithAnEpisodeNumberIsFine) {
    PackTree tree;
    tree.Row("Scripts/DIRECTION_SEQ.json", "INDEX", 5)["SCEN_NUMBER"] = 1;
    tree.Rows("Scripts/Korean/STRING_SERVER.json").push_back({{"INDEX", 631001}, {"STRING", "x"}});
    tree.Rows("Scripts/Korean/STRING_SERVER.json").push_back({{"INDEX", 632001}, {"STRING", "x"}});
    Diagnostics d = CheckTree(tree);
    EXPECT_TRUE(d.Empty()) << Describe(d);
}

TEST(ContentChecker, SampleContentHasNoProblems) {
    std::string error;
    auto codes = pack::ReadCodeList(NM_CLIENT_TEXT_CODES, error);
    ASSERT_TRUE(codes) << error;
    // The sample is written as scripts: checked as the tables they compile to.
    Diagnostics d;
    auto tree = pack::PreparedTree::Prepare(NM_GAMEDATA_DIR, d);
    ASSERT_TRUE(tree) << Describe(d);
    // Replaces what Prepare reported, so the assertion above has to show those messages first.
    d = ContentChecker::Check(tree->Root(), *codes);
    EXPECT_TRUE(d.Empty()) << Describe(d);
}

TEST(ContentChecker, ChoiceBeforeACommonLineWithBadIndexSetsTheBadCourse) {
    // A label followed by a common line: that line starts the choice's "branch", so its
    // BAD_INDEX counts, and the ending only that choice led to is lost.
    PackTree tree;
    tree.Row("Scripts/P.json", "INDEX", 9)["BAD_INDEX"] = 20;
    Diagnostics d = CheckTree(tree);
    ASSERT_EQ(d.Problems().size(), 1u) << Describe(d);
    EXPECT_EQ(d.Problems()[0].message, "ending 11 is reached by no sequence of choices");
}

TEST(ContentChecker, NextDirectionCarriesTheRoundOnAndItsEpisodeIsChecked) {
    PackTree tree;
    // Choice 103 now plays direction 3 after the prologue; direction 3 leads to episode 1.
    Json linked = tree.Row("Scripts/DIRECTION_SEQ.json", "INDEX", 2);
    // A copy of direction 2 with its own number and files. The name L stands for both
    // Scripts/L.json and its text, Scripts/Korean/L.json.
    linked["INDEX"] = 3;
    linked["SCEN_NUMBER"] = 0;
    linked["DIRECTION_FILE"] = "L";
    linked["SCRIPT_FILE"] = "L";
    linked["NEXT_SCEN_NUMBER"] = 1;
    tree.Rows("Scripts/DIRECTION_SEQ.json").push_back(linked);
    tree.Row("Scripts/SELECT.json", "SELECT_INDEX", 103)["DIR_INDEX"] = 3;
    tree.files["Scripts/L.json"] = Json::array({{{"INDEX", 1}}, {{"INDEX", 2}, {"ESCAPE", 1}}, {{"INDEX", 3}}});
    tree.files["Scripts/Korean/L.json"] = Json::array({{{"INDEX", 1}, {"SCRIPT", "a"}}});
    Diagnostics d = CheckTree(tree);
    // A single problem also shows that the round goes on to episode 1 after direction 3, since
    // otherwise ending 11, which only choice 103 leads to, would be reported as unreached.
    ASSERT_EQ(d.Problems().size(), 1u) << Describe(d);
    EXPECT_EQ(d.Problems()[0].file, "Scripts/L.json");
    EXPECT_EQ(d.Problems()[0].message, "line 3 is never played");
}

TEST(ContentChecker, CodeListMustBeIntegers) {
    PackTree tree;
    // The 2 is quoted, so it is text. One such entry makes the whole list fail, though the 1
    // before it is a number.
    tree.raw["codes.json"] = "[1, \"2\"]";
    std::string dir = tree.Write(), error;
    EXPECT_FALSE(pack::ReadCodeList(dir + "/codes.json", error));
    EXPECT_NE(error.find("whole number"), std::string::npos);
    // A file that does not exist gives an empty result too, not an exception.
    EXPECT_FALSE(pack::ReadCodeList(dir + "/none.json", error));
}

}  // namespace
