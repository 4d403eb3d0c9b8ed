/*
 * Collects the asset references of a story tree and checks that each expected asset is listed
 * exactly once, with the place that first asks for it. The test adds rows that name pictures, a
 * voice and a face, writes the tree, loads it back and counts matches in the result. Counting, not
 * just searching, is what shows up a duplicate.
 */
#include "AssetRefs.h"
#include "PackTree.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(AssetRefs, NamesEachAssetOnceWithTheRowThatFirstAsksForIt) {
    PackTree tree;
    tree.Row("Scripts/E1.json", "INDEX", 1)["BG"] = {{"BG_IMG", "HARBOR"}, {"BG_EFFECT", 6}};
    tree.Row("Scripts/E1.json", "INDEX", 2)["BG"] = {{"BG_IMG", "HARBOR"}};
    tree.Row("Scripts/E1.json", "INDEX", 2)["BGM"] = "1";  // stops the music: no clip
    tree.Row("Scripts/E1.json", "INDEX", 2)["TEXT"] = {{"VOICE", "VO_E1_02"}};
    tree.Row("Scripts/E1.json", "INDEX", 2)["CHARACTER"] = {{"CHAR_CODE", 5}, {"CHAR_FACE", 11}};
    tree.Row("Scripts/SELECT.json", "SELECT_INDEX", 101)["IMAGE"] = "IMG_TAPE";
    pack::Diagnostics diag;
    auto refs = pack::CollectAssetRefs(pack::ContentTree::Load(tree.Write(), diag));

    // Compares all three parts. An empty sprite stands for an asset that is a whole file, so atlas
    // lookups must pass the sprite's name.
    auto find = [&](const std::string& package, const std::string& path, const std::string& sprite = "") {
        return std::count_if(refs.begin(), refs.end(), [&](const pack::AssetRef& r) {
            return r.package == package && r.path == path && r.sprite == sprite;
        });
    };
    EXPECT_EQ(find("BG", "Textures/BG/HARBOR.png"), 1);
    EXPECT_EQ(find("BG", "Textures/BG/RECALL.png"), 1);
    EXPECT_EQ(find("BGM", "Sound/BGM/1.ogg"), 0);
    EXPECT_EQ(find("BGM", "Sound/BGM/LOBBY.ogg"), 1);
    EXPECT_EQ(find("Voice", "Sound/Voice/VO_E1_02.ogg"), 1);
    EXPECT_EQ(find("Atlas", "Atlas/Char_5.prefab", "11"), 1);
    EXPECT_EQ(find("Atlas", "Atlas/Char_13.prefab", "char"), 1);  // every profile picture
    EXPECT_EQ(find("ImageChoice", "Textures/ImageChoice/IMG_TAPE.png"), 1);
    EXPECT_EQ(find("Illust", "Textures/Illust/90001.png"), 1);
    EXPECT_EQ(find("Illust", "Textures/Illust/910011.png"), 1);  // the side story
    EXPECT_EQ(find("Record", "Textures/Record/ENDING_02_LOCK.png"), 1);
    EXPECT_EQ(find("Effect", "Sound/Effect/LOGO34.wav"), 1);
    auto harbor = std::find_if(refs.begin(), refs.end(), [](const pack::AssetRef& r) { return r.path == "Textures/BG/HARBOR.png"; });
    ASSERT_NE(harbor, refs.end());
    EXPECT_EQ(harbor->file, "Scripts/E1.json");
    EXPECT_EQ(harbor->line, 2);
    auto voice = std::find_if(refs.begin(), refs.end(), [](const pack::AssetRef& r) { return r.package == "Voice"; });
    ASSERT_NE(voice, refs.end());
    EXPECT_EQ(voice->text, "줄 2");  // what the voice says, and who, for the speech generator
    EXPECT_EQ(voice->speaker, 5);
}

}  // namespace
