/*
 * Checks the path from story scripts to game tables. One group compiles the sample story and
 * compares the result with stored tables, field by field. Another starts from ScriptTree, a
 * correct story in script form, makes one mistake in it and expects one problem at the right place
 * in the script. Check runs the whole chain for that: compile, check the tables, map the findings
 * back to script lines, then lint. The remaining tests cover refused input and the example printed
 * in the guide.
 */
#include "ContentChecker.h"
#include "JsonRows.h"
#include "PackTree.h"
#include "PreparedTree.h"
#include "ScriptCompiler.h"
#include "ScriptLint.h"
#include "ScriptParser.h"
#include "engine/meta/RecordJson.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;
using pack::Diagnostics;

namespace {

// Reads in binary so that comparisons see the exact bytes. A file that cannot be opened gives an
// empty string rather than an error.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A table's rows as the game reads them, written back with every field: a key left out and a
// key written as its default compare equal, any other difference does not.
template <class T>
std::vector<Json> Records(const fs::path& file) {
    pack::JsonError error;
    auto rows = pack::ParseJsonRows(ReadAll(file), error);
    EXPECT_TRUE(rows) << file << ":" << error.line << ": " << error.message;
    std::vector<Json> out;
    // This function returns a value, so it cannot use ASSERT. It records the failure above and
    // leaves with an empty list instead.
    if (!rows) return out;
    for (const auto& j : rows->array) {
        // The record starts with its default values, and ReadJson fills in what the row holds.
        // This is how a missing key and a key written as its default end up equal.
        T r{};
        nm_json::ReadJson(j, r);
        out.push_back(nm_json::WriteJson(r));
    }
    return out;
}

// The row counts are compared first because the loop uses one index for both lists. A failed
// ASSERT here leaves only this helper, so the calling test goes on to compare its other tables.
template <class T>
void ExpectSameTable(const fs::path& expected, const fs::path& actual, const std::string& name) {
    auto want = Records<T>(expected);
    auto got = Records<T>(actual);
    ASSERT_EQ(want.size(), got.size()) << name << ": row count";
    for (size_t i = 0; i < want.size(); ++i)
        for (auto it = want[i].begin(); it != want[i].end(); ++it)
            EXPECT_EQ(it.value(), got[i][it.key()]) << name << " row " << i + 1 << " field " << it.key();
}

}  // namespace

// The sample story's scripts compile to the tables the story was written in before it had
// scripts, field by field.
TEST(ScriptCompiler, SampleScriptsCompileToTheSampleTables) {
    const fs::path before = fs::path(NM_SAMPLE_TABLES_DIR) / "Scripts";
    Diagnostics diag;
    auto tree = pack::PreparedTree::Prepare(NM_GAMEDATA_DIR, diag);
    ASSERT_TRUE(tree) << diag.Format("");
    // Makes sure the tables really came from scripts. Without this, a tree that was merely copied
    // could go on to the comparisons.
    ASSERT_TRUE(tree->Compiled());
    const fs::path after = fs::path(tree->Root()) / "Scripts";
    ExpectSameTable<DIRECTION_SEQ_DATA>(before / "DIRECTION_SEQ.json", after / "DIRECTION_SEQ.json", "DIRECTION_SEQ");
    ExpectSameTable<ENDING_SEQ_DATA>(before / "ENDING_SEQ.json", after / "ENDING_SEQ.json", "ENDING_SEQ");
    ExpectSameTable<BAD_ENDING_DATA>(before / "BAD_ENDING.json", after / "BAD_ENDING.json", "BAD_ENDING");
    ExpectSameTable<SELECT_DATA>(before / "SELECT.json", after / "SELECT.json", "SELECT");
    int episodes = 0;
    for (const auto& s : tree->Scripts()) {
        ++episodes;
        std::string f = s.stem + ".json";
        ExpectSameTable<EPISODE_DATA>(before / f, after / f, s.stem);
        ExpectSameTable<VN_SCRIPT_DATA>(before / "Korean" / f, after / "Korean" / f, "Korean/" + s.stem);
    }
    // The loop runs over the scripts that were found, so a script that went missing would simply
    // not be compared. The fixed count catches that, and has to change when a sample script is
    // added or removed.
    EXPECT_EQ(19, episodes);
    // The descriptions now written in the scripts ("about") join the text table with the
    // codes they had.
    auto texts = [](const fs::path& file) {
        // Keyed by code, so the two text tables are equal even if their rows are in a different
        // order.
        std::map<int, std::string> out;
        for (const auto& j : Records<STRING_DATA>(file)) out[j["INDEX"].get<int>()] = j["STRING"].get<std::string>();
        return out;
    };
    EXPECT_EQ(texts(before / "Korean/STRING_SERVER.json"), texts(after / "Korean/STRING_SERVER.json"));
    // The table in the game data must be smaller than the compiled one. Otherwise the equality
    // above could hold without the scripts having added a single description.
    EXPECT_LT(texts(fs::path(NM_GAMEDATA_DIR) / "Scripts/Korean/STRING_SERVER.json").size(),
              texts(after / "Korean/STRING_SERVER.json").size());
    // Every table the scripts do not hold is copied unchanged.
    EXPECT_EQ(ReadAll(fs::path(NM_GAMEDATA_DIR) / "Scripts/SHOP.json"), ReadAll(after / "SHOP.json"));
}

namespace {

// PackTree's story written as scripts; each mistake below changes one place of it.
struct ScriptTree {
    PackTree tables;
    std::map<std::string, std::string> scripts = {
        {"P", "prologue 1 scene 0 next 1 text 900\n"
              "bad 20 scene 1\n"
              "\n"
              "첫 줄.\n"
              "지호 (2, stand): 어떻게 할까?\n"
              "choice 1\n"
              "option 101 \"기다린다\"\n"
              "    기다렸다.\n"
              "option 102 \"뛰어든다\" bad 20\n"
              "    @effect dark\n"
              "    뛰어들었다.\n"
              "    end\n"
              "option 103 \"돌아간다\"\n"
              "    연화 (4): 돌아가자, {0}.\n"
              "마지막 줄.\n"},
        {"E1", "episode 2 scene 1 next 2 text 901\n\n[E9A23B]새벽[-] 두 시.\n지호: 가자.\n"},
        {"END", "ending 10 happy scene 1 text 903 after 2 needs 101\n\n기다린 끝.\n"},
        {"END2", "ending 11 normal scene 2 text 904 after 2\n\n다른 끝.\n"},
        {"S", "side 5 scene 11 text 902 price 0 unlock story 2\n\n곁가지.\n끝.\n"},
    };

    ScriptTree() {
        // Puts one description into the text table beforehand. The DescriptionAlsoInTheTextTable
        // case needs it, as its script brings a description of its own for the same episode.
        tables.Rows("Scripts/Korean/STRING_SERVER.json").push_back({{"INDEX", 680002}, {"STRING", "이미 있는 설명"}});
        // The scripts produce these files, so the ready-made ones have to go. A story table left
        // beside the scripts is refused, as the SELECT.json test further down shows.
        for (const char* f : {"P", "E1", "END", "END2", "S"}) {
            tables.files.erase(std::string("Scripts/") + f + ".json");
            tables.files.erase(std::string("Scripts/Korean/") + f + ".json");
        }
        for (const char* t : {"DIRECTION_SEQ", "ENDING_SEQ", "BAD_ENDING", "SELECT"}) tables.files.erase(std::string("Scripts/") + t + ".json");
        // The scripts name speakers in words, so the names used there must stand in the text
        // table. Codes 1 and 3 are given face positions below to match.
        tables.Row("Scripts/Korean/STRING_SERVER.json", "INDEX", 1)["STRING"] = "연화";
        tables.Row("Scripts/Korean/STRING_SERVER.json", "INDEX", 3)["STRING"] = "지호";
        tables.files["Object/CharacterConstants.asset"]["m_ListOfFacePos"] = Json::array({{{"CODE", 1}}, {{"CODE", 3}}});
    }
    // Replaces the first `from` in script `file`; fails the test when it is not there.
    void Edit(const std::string& file, const std::string& from, const std::string& to) {
        // An unknown script name throws here, while a missing text fails the ASSERT. That ASSERT
        // returns from Edit only and the test carries on, which is why the parameterised test
        // looks for a fatal failure afterwards.
        auto& s = scripts.at(file);
        size_t at = s.find(from);
        ASSERT_NE(std::string::npos, at) << from;
        s.replace(at, from.size(), to);
    }
    std::string Write() {
        // The tables go first because this call returns the folder that the scripts are then
        // written into.
        std::string root = tables.Write();
        fs::create_directories(root + "/Story");
        for (const auto& [name, text] : scripts) std::ofstream(root + "/Story/" + name + ".story", std::ios::binary) << text;
        return root;
    }
    Diagnostics Check() {
        std::string root = Write();
        Diagnostics diag;
        auto tree = pack::PreparedTree::Prepare(root, diag);
        // If the scripts do not compile there are no tables to check, so just the compile problems
        // are returned. A parse error is therefore not followed by further reports that it caused
        // itself.
        if (!tree) return diag;
        // The checker reports places in the generated tables, and Remap turns them into script
        // positions. The result replaces diag, so Lint has to run afterwards: its findings are
        // added to diag and would be lost if it ran before.
        diag = tree->Remap(pack::ContentChecker::Check(tree->Root(), PackTree::ClientCodes()));
        pack::ScriptLint::Lint(tree->Scripts(), tree->Root(), diag);
        return diag;
    }
};

struct Mistake {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::function<void(ScriptTree&)> make;
    const char* file;
    int line;
    int column;  // 0: any
    // Part of the expected message, not the whole of it, so the rest of the wording can change
    // without breaking the case.
    const char* message;
    bool warning = false;
};

const Mistake kMistakes[] = {
    {"UnclosedQuote", [](ScriptTree& t) { t.Edit("P", "\"뛰어든다\"", "\"뛰어든다"); }, "Story/P.story", 9, 12, "quote is never closed"},
    {"UnknownWordInOption", [](ScriptTree& t) { t.Edit("P", "bad 20\n    @", "bda 20\n    @"); }, "Story/P.story", 9, 19, "unknown word \"bda\""},
    {"SpeakerTypo", [](ScriptTree& t) { t.Edit("P", "지호 (2", "지오 (2"); }, "Story/P.story", 5, 1, "unknown speaker \"지오\""},
    {"ChoiceWithoutOptions", [](ScriptTree& t) { t.Edit("E1", "지호: 가자.\n", "지호: 가자.\nchoice 7\n끝.\n"); },
     "Story/E1.story", 5, 1, "choice 7 has no options"},
    {"UnknownDirection", [](ScriptTree& t) { t.Edit("P", "@effect dark", "@efect dark"); }, "Story/P.story", 10, 5, "unknown direction \"@efect\""},
    {"UnknownEffect", [](ScriptTree& t) { t.Edit("P", "@effect dark", "@effect darker"); }, "Story/P.story", 10, 13, "unknown effect \"darker\""},
    {"TextCodeTypo", [](ScriptTree& t) { t.Edit("E1", "text 901", "text 9901"); }, "Story/E1.story", 1, 1, "9901"},
    {"ChoicePointsNowhere", [](ScriptTree& t) { t.Edit("P", "bad 20\n    @", "bad 20 next 77\n    @"); },
     "Story/P.story", 9, 1, "DIR_INDEX 77 names no row"},
    {"UnreachableEnding", [](ScriptTree& t) { t.Edit("END", "needs 101", "needs 101 102"); }, "Story/END.story", 1, 1, "ending 10 is reached by no sequence of choices"},
    {"UnclosedColour", [](ScriptTree& t) { t.Edit("E1", "[E9A23B]새벽[-]", "[E9A23B]새벽"); }, "Story/E1.story", 3, 1, "never closed with [-]"},
    {"MalformedColour", [](ScriptTree& t) { t.Edit("E1", "[E9A23B]", "[E9A23]"); }, "Story/E1.story", 3, 1, "malformed colour tag \"[E9A23]\""},
    {"PlaceholderOne", [](ScriptTree& t) { t.Edit("P", "{0}", "{1}"); }, "Story/P.story", 14, 13, "placeholder \"{1}\""},
    {"PlaceholderLetterO", [](ScriptTree& t) { t.Edit("P", "{0}", "{O}"); }, "Story/P.story", 14, 13, "placeholder \"{O}\""},
    {"EmptyLine", [](ScriptTree& t) { t.Edit("E1", "지호: 가자.", "지호: "); }, "Story/E1.story", 4, 0, "no words"},
    {"UnknownBoxStyle", [](ScriptTree& t) { t.Edit("E1", "지호: 가자.", "@box 2\n지호: 가자."); }, "Story/E1.story", 4, 1, "unknown box style 2"},
    {"BadBranchWithoutEnd", [](ScriptTree& t) { t.Edit("P", "    end\n", ""); }, "Story/P.story", 9, 1, "never ends the episode"},
    {"FatalOptionInTimedChoice", [](ScriptTree& t) { t.Edit("P", "choice 1\n", "choice 1 timed\n"); }, "Story/P.story", 9, 1,
     "may pick it at random", true},
    // Measured with the game's font: a line too long for the conversation box, a heroine's line
    // that would fit the full box but not beside her portrait, and a caption too long for
    // its button.
    {"LineTooLongForTheBox",
     [](ScriptTree& t) {
         t.Edit("E1", "지호: 가자.",
                "지호: 송신탑 꼭대기까지 올라가려면 녹슨 철제 계단을 삼백 개나 밟아야 했고, 바람이 불 때마다 계단 전체가 "
                "흔들렸으며, 아래를 내려다보면 안개 속으로 부두의 불빛이 점점 작아지는 것이 보였다. 우리는 서로의 숨소리만 "
                "들으며 한 칸씩 올라갔다.");
     },
     "Story/E1.story", 4, 5, "does not fit the conversation box"},
    {"HeroineLineTooLongBesideHerPortrait",
     [](ScriptTree& t) {
         t.Edit("P", "연화 (4): 돌아가자, {0}.", "연화 (4): 돌아가자. 여기서 더 기다려 봐야 아무도 오지 않아. 내일 아침에 다시 와서 처음부터 차근차근 살펴보자.");
     },
     "Story/P.story", 14, 13, "the conversation box with the heroine's portrait"},
    {"CaptionTooLongForTheButton",
     [](ScriptTree& t) { t.Edit("P", "\"기다린다\"", "\"문 앞에 쪼그려 앉아서 해가 뜰 때까지 꼼짝하지 않고 누군가 이 문을 열고 나타나기를 끝까지 기다려 본다\""); },
     "Story/P.story", 7, 12, "the caption does not fit its button"},
    {"OptionIdTwice", [](ScriptTree& t) { t.Edit("P", "option 103", "option 101"); }, "Story/P.story", 13, 1,
     "option 101 is already used at Story/P.story:7"},
    {"BadEndingInTwoScripts", [](ScriptTree& t) { t.Edit("S", "side 5 scene 11 text 902 price 0 unlock story 2\n", "side 5 scene 11 text 902 price 0 unlock story 2\nbad 20 scene 1\n"); },
     "Story/S.story", 2, 1, "bad ending 20 is already used at Story/P.story:2"},
    {"EndOutsideItsBranch", [](ScriptTree& t) { t.Edit("P", "    end\n", "end\n"); }, "Story/P.story", 12, 1, "would end the branch above"},
    {"DescriptionAlsoInTheTextTable", [](ScriptTree& t) { t.Edit("E1", "text 901", "about \"두 번째 이야기\""); },
     "Story/E1.story", 1, 0, "is also in Scripts/Korean/STRING_SERVER.json"},
    {"NotUtf8", [](ScriptTree& t) { t.Edit("E1", "지호: 가자.", "지호: \xB0\xA1자."); }, "Story/E1.story", 4, 5, "not UTF-8"},
    {"DirectionsBeforeNothing", [](ScriptTree& t) { t.Edit("S", "끝.\n", "끝.\n@sound bell\n"); }, "Story/S.story", 5, 1, "apply to no line"},
    {"HeaderAfterLines", [](ScriptTree& t) { t.Edit("S", "끝.\n", "끝.\nbad 30 scene 2\n"); }, "Story/S.story", 5, 1, "belongs at the top"},
};

class ScriptMistakes : public testing::TestWithParam<Mistake> {};

}  // namespace

TEST(ScriptCompiler, TheBaseScriptsPass) {
    // The cases below expect exactly one problem each. That proves something about the mistake
    // only as long as the unchanged scripts give none.
    ScriptTree t;
    Diagnostics d = t.Check();
    EXPECT_TRUE(d.Empty()) << d.Format("");
}

// Each mistake is reported once, at the script line (and column) where the writer made it.
TEST_P(ScriptMistakes, ReportedOnceAtTheScriptLine) {
    const Mistake& m = GetParam();
    ScriptTree t;
    m.make(t);
    // Stops when Edit did not find its text. The script would then be unchanged, and the checks
    // below would fail for a misleading reason.
    if (testing::Test::HasFatalFailure()) return;
    Diagnostics d = t.Check();
    // Exactly one: a mistake that is reported twice, say by the compiler and again by the lint,
    // fails here too.
    ASSERT_EQ(1u, d.Problems().size()) << d.Format("");
    const pack::Problem& p = d.Problems()[0];
    EXPECT_EQ(m.file, p.file) << d.Format("");
    EXPECT_EQ(m.line, p.line) << d.Format("");
    if (m.column) EXPECT_EQ(m.column, p.column) << d.Format("");
    EXPECT_NE(std::string::npos, p.message.find(m.message)) << d.Format("");
    EXPECT_EQ(m.warning, p.warning);
}

INSTANTIATE_TEST_SUITE_P(, ScriptMistakes, testing::ValuesIn(kMistakes),
                         [](const testing::TestParamInfo<Mistake>& i) { return std::string(i.param.name); });

// A parse error stops the file and writes nothing: a half-compiled story is never packed.
TEST(ScriptCompiler, ABrokenScriptWritesNothing) {
    ScriptTree t;
    t.Edit("P", "choice 1\n", "choice one\n");
    std::string root = t.Write();
    std::string out = root + "-out";
    Diagnostics d;
    // Calls the compiler directly instead of through Check, so that the output folder is known and
    // can be looked for afterwards.
    EXPECT_FALSE(pack::ScriptCompiler::Compile(root, out, d));
    ASSERT_EQ(1u, d.Problems().size()) << d.Format("");
    EXPECT_EQ("Story/P.story:6:8: choice needs a number, not \"one\"\n", d.Format(""));
    EXPECT_FALSE(fs::exists(out));
}

// A table written by hand beside the scripts is refused rather than silently overwritten.
TEST(ScriptCompiler, AHandWrittenStoryTableBesideTheScriptsIsRefused) {
    ScriptTree t;
    // The constructor removed this table from files, and raw puts it back on disk. It holds no
    // rows, so its mere presence is enough for the refusal.
    t.tables.raw["Scripts/SELECT.json"] = "[]\n";
    Diagnostics d = t.Check();
    ASSERT_EQ(1u, d.Problems().size()) << d.Format("");
    // The problem is placed at the table itself, not at a script, because the table is the file to
    // remove.
    EXPECT_EQ("Scripts/SELECT.json", d.Problems()[0].file);
    EXPECT_NE(std::string::npos, d.Problems()[0].message.find("compiled from the scripts"));
}

// The guide's complete example episode compiles as it is printed.
TEST(ScriptCompiler, TheGuidesExampleEpisodeCompiles) {
    std::string guide = ReadAll(fs::path(NM_GAMEDATA_DIR) / "../docs/content.md");
    size_t section = guide.find("## 2. A complete episode");
    ASSERT_NE(std::string::npos, section);
    // Finds a fence with nothing after the backticks, so the example's opening fence must not
    // carry a language word. The 4 below is the length of the fence with its line break: with open
    // at 100 and close at 150 the example is the 46 characters from 104 on.
    size_t open = guide.find("```\n", section);
    size_t close = guide.find("```", open + 4);
    ASSERT_NE(std::string::npos, close);
    std::string example = guide.substr(open + 4, close - open - 4);
    // The two maps hold the same pairs in opposite directions, speaker to code and code to
    // speaker, and must be kept in step.
    std::map<std::string, int> cast = {{"연화", 1}, {"지호", 3}};
    std::map<int, std::string> names = {{1, "연화"}, {3, "지호"}};
    Diagnostics d;
    auto file = pack::ScriptParser::Parse("Story/EP_08.story", example, cast, names, d);
    ASSERT_TRUE(file) << d.Format("");
    ASSERT_EQ(1u, file->directions.size());
    EXPECT_EQ(108, file->directions[0].data.INDEX);
    ASSERT_EQ(4u, file->options.size());
    EXPECT_EQ(1, file->options[0].data.TIME_LIMIT);
    // INDEX_BUTTON is used here as the subscript of the option's line in file->lines, and that
    // line carries the bad ending's number.
    EXPECT_EQ(405, file->lines[file->options[0].data.INDEX_BUTTON].row.BAD_INDEX);
    // Starts afresh so that the count below covers the lint's findings alone.
    d = Diagnostics{};
    pack::ScriptLint::Lint({*file}, "", d);
    EXPECT_EQ(1u, d.Problems().size()) << d.Format("");  // the fatal option in the timed choice
}
