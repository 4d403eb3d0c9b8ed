/*
 * Checks that an asset the story asks for and no tree holds is reported once, at the place that
 * names it. Each missing-art test changes a story tree, writes it and fills a temporary art folder
 * from the references collected from it, so the two agree before anything is broken. It then
 * damages one thing in the art folder and expects exactly one problem with a given file, line and
 * message part. The order matters: art filled before the story is changed would lack the new
 * assets, and damage done before filling would be undone by it.
 */
#include "AssetRefs.h"
#include "ContentChecker.h"
#include "PackTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// An art tree holding every asset the story tree asks for, as the generator would make it:
// one folder per package kind, each atlas a table of its sprites beside its sheet.
class ArtTree {
public:
    ArtTree() {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/nm_art_test_XXXXXX";
        EXPECT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    ~ArtTree() {
        // Taking an error code keeps a failed removal from throwing out of the destructor, which
        // would end the whole test program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void Fill(const std::string& storyRoot) {
        pack::Diagnostics diag;
        auto tree = pack::ContentTree::Load(storyRoot, diag);
        std::map<std::string, std::set<std::string>> atlases;
        for (const auto& r : pack::CollectAssetRefs(tree)) {
            // Keeps what follows the package folder in the path: Textures/BG/HARBOR.png in package
            // BG becomes BG/HARBOR.png. The path must contain that folder.
            std::string rel = r.package + "/" + r.path.substr(r.path.find(r.package + "/") + r.package.size() + 1);
            // Several references may name sprites of one atlas, so they are gathered first and
            // each table is written once, complete.
            if (!r.sprite.empty()) atlases[rel].insert(r.sprite);
            else Put(rel, "bytes");
        }
        for (const auto& [rel, sprites] : atlases) {
            // The 7 characters cut off are ".prefab": Atlas/Char_5.prefab gets the sheet
            // Atlas/Char_5.png.
            Json table = {{"sheet", rel.substr(0, rel.size() - 7) + ".png"}, {"sprites", Json::array()}};
            for (const auto& s : sprites) table["sprites"].push_back({{"name", s}, {"x", 0}, {"y", 0}, {"w", 1}, {"h", 1}});
            Put(rel, table.dump());
            Put(rel.substr(0, rel.size() - 7) + ".png", "png");
        }
    }
    void Put(const std::string& rel, const std::string& text) const {
        // An output stream makes no folders, so they come first. An existing file is replaced,
        // which the cases that rewrite an atlas table rely on.
        fs::create_directories(fs::path(dir + "/" + rel).parent_path());
        std::ofstream(dir + "/" + rel) << text;
    }
    void Remove(const std::string& rel) const { fs::remove(dir + "/" + rel); }
    Json Table(const std::string& rel) const {
        std::ifstream in(dir + "/" + rel);
        return Json::parse(in);
    }

    std::string dir;
};

// The base story names a background, a voice and a face on top of what every tree asks for.
void Dress(PackTree& t) {
    t.Row("Scripts/E1.json", "INDEX", 2)["BG"] = {{"BG_IMG", "HARBOR"}};
    t.Row("Scripts/E1.json", "INDEX", 2)["TEXT"] = {{"VOICE", "VO_E1_02"}};
    t.Row("Scripts/E1.json", "INDEX", 2)["CHARACTER"] = {{"CHAR_CODE", 5}, {"CHAR_FACE", 11}};
    t.files["Object/CharacterConstants.asset"]["m_ListOfFacePos"].push_back({{"CODE", 5}, {"POS", {{"x", 0}, {"y", 200}}}});
}

pack::Diagnostics CheckWithArt(PackTree& tree, const std::vector<std::string>& art) {
    return pack::ContentChecker::Check(tree.Write(), PackTree::ClientCodes(), art);
}

TEST(AssetChecker, PassesWhenTheArtTreesHoldEverything) {
    PackTree tree;
    Dress(tree);
    ArtTree art;
    art.Fill(tree.Write());
    auto diag = CheckWithArt(tree, {art.dir});
    EXPECT_TRUE(diag.Empty()) << diag.Format("");
}

TEST(AssetChecker, WithoutArtTreesAssetsAreNotLookedUp) {
    PackTree tree;
    Dress(tree);
    auto diag = CheckWithArt(tree, {});
    EXPECT_TRUE(diag.Empty()) << diag.Format("");
}

TEST(AssetChecker, AnAssetMayComeFromAnyTreeIncludingTheStoryTree) {
    PackTree tree;
    Dress(tree);
    ArtTree art, more;
    art.Fill(tree.Write());
    // Both files leave the first art tree and turn up elsewhere, one in the story tree and one in
    // a second art tree, so the check passes only if both places are searched.
    art.Remove("BG/HARBOR.png");
    art.Remove("Voice/VO_E1_02.ogg");
    tree.raw["BG/HARBOR.png"] = "drawn by hand";
    more.Put("Voice/VO_E1_02.ogg", "ogg");
    auto diag = CheckWithArt(tree, {art.dir, more.dir});
    EXPECT_TRUE(diag.Empty()) << diag.Format("");
}

struct MissingArt {
    const char* name;
    std::function<void(ArtTree&)> breakIt;
    const char* file;  // where the problem must be reported
    // 0 when the client itself asks for the asset; file is then the package name, such as BGM.
    int line;
    const char* message;  // part of the message
};

// Rows of the base tree sit on line index + 2 of their file.
const MissingArt kMissingArt[] = {
    {"Background", [](ArtTree& a) { a.Remove("BG/HARBOR.png"); },
     "Scripts/E1.json", 3, "names the picture Textures/BG/HARBOR.png (package BG), which no package holds"},
    {"BackgroundInTheWrongPackage",
     [](ArtTree& a) {
         // The picture still exists, but under another package, and that must not count.
         a.Remove("BG/HARBOR.png");
         a.Put("CutScene/HARBOR.png", "png");
     },
     "Scripts/E1.json", 3, "Textures/BG/HARBOR.png (package BG), which no package holds"},
    {"Voice", [](ArtTree& a) { a.Remove("Voice/VO_E1_02.ogg"); },
     "Scripts/E1.json", 3, "names the voice Sound/Voice/VO_E1_02.ogg"},
    {"Illustration", [](ArtTree& a) { a.Remove("Illust/90001.png"); },
     "Scripts/ENDING_SEQ.json", 2, "names the picture Textures/Illust/90001.png"},
    {"SoundTheClientAsksFor", [](ArtTree& a) { a.Remove("BGM/LOBBY.ogg"); },
     "BGM", 0, "names the sound Sound/BGM/LOBBY.ogg (package BGM, used by the client), which no package holds"},
    {"Greeting", [](ArtTree& a) { a.Remove("Effect/LOGO34.wav"); },
     "Effect", 0, "Sound/Effect/LOGO34.wav (package Effect, used by the client)"},
    {"FaceSprite",
     [](ArtTree& a) {
         Json t = a.Table("Atlas/Char_5.prefab");
         auto& s = t["sprites"];
         for (auto it = s.begin(); it != s.end(); ++it)
             if ((*it)["name"] == "11") {
                 // Erasing invalidates the iterator, so the loop must stop here.
                 s.erase(it);
                 break;
             }
         a.Put("Atlas/Char_5.prefab", t.dump());
     },
     "Scripts/E1.json", 3, "names the sprite \"11\" of Atlas/Char_5.prefab (package Atlas), which that atlas does not hold"},
    {"AtlasSheet", [](ArtTree& a) { a.Remove("Atlas/Char_5.png"); },
     "Scripts/E1.json", 3, "names the atlas Atlas/Char_5.prefab (package Atlas), whose sheet Atlas/Char_5.png no package holds"},
    {"AtlasTableNotJson", [](ArtTree& a) { a.Put("Atlas/Char_5.prefab", "{\"sheet\": "); },
     "Scripts/E1.json", 3, "is not an atlas table"},
    {"AtlasTable", [](ArtTree& a) { a.Remove("Atlas/Char_13.prefab"); },
     "Atlas", 0, "names the atlas Atlas/Char_13.prefab (package Atlas, used by the client), which no package holds"},
};

class MissingArtTest : public ::testing::TestWithParam<MissingArt> {};

TEST_P(MissingArtTest, IsReportedOnceWhereItIsNamed) {
    const MissingArt& c = GetParam();
    PackTree tree;
    Dress(tree);
    ArtTree art;
    art.Fill(tree.Write());
    c.breakIt(art);
    auto diag = CheckWithArt(tree, {art.dir});
    // An assertion that stops the test, because the next line reads the first problem.
    ASSERT_EQ(diag.Problems().size(), 1u) << diag.Format("");
    const auto& p = diag.Problems()[0];
    EXPECT_EQ(p.file, c.file);
    EXPECT_EQ(p.line, c.line);
    EXPECT_NE(p.message.find(c.message), std::string::npos) << p.message;
}

INSTANTIATE_TEST_SUITE_P(AssetChecker, MissingArtTest, ::testing::ValuesIn(kMissingArt),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
