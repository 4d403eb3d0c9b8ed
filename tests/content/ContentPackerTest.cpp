/*
 * Builds content versions from small source trees and opens the output with the client's own
 * readers, so packer and client are checked against the same format. The tests write sources, call
 * Build with options that put version 7 under out/AOS/7, and then compare asset paths, hashes and
 * sizes. Source names are relative to the test's data folder, which keeps the trees apart from
 * real content.
 */
#include "ContentPacker.h"
#include "content/BundleManager.h"
#include "engine/AssetBundle.h"
#include "engine/AssetBundleManifest.h"
#include "engine/FileUtil.h"
#include "engine/Md5.h"
#include "engine/meta/RecordText.h"
#include "support/GameFixture.h"

namespace {
class ContentPackerTest : public GameFixture {
protected:
    // A failed ASSERT in a helper leaves the helper, not the test that called it.
    void Write(const std::string& rel, const std::string& text) { ASSERT_TRUE(FileUtil::WriteAtomic(m_sDataDir + "/" + rel, text)); }
    // Clearing the prefix makes the packed paths start at the kind's own folder, such as
    // "Scripts/VALUE.json", so the tests can compare them literally.
    pack::ContentPacker::Options Options(std::vector<std::string> sources) {
        pack::ContentPacker::Options o;
        for (auto& s : sources) o.sources.push_back(m_sDataDir + "/" + s);
        o.out = m_sDataDir + "/out";
        o.version = 7;
        o.assetPrefix.clear();
        return o;
    }
};
}  // namespace

TEST_F(ContentPackerTest, KindFoldersBecomePackagesWithClientAssetPaths) {
    Write("src/Scripts/VALUE.json", "[]");
    Write("src/Scripts/Korean/STRING_SERVER.json", "[]");
    Write("src/BG/ROOF.png", "png");
    // The voice file comes from a second source and ends up in the same version. The folder
    // decides both package and client path: Voice becomes package voice under Sound/Voice, and BG
    // becomes bg under Textures/BG.
    Write("art/Voice/v001.ogg", "ogg");
    Write("src/NotAKind/x.txt", "ignored");
    Write("src/Scripts/.hidden", "ignored");
    std::string error;
    ASSERT_TRUE(pack::ContentPacker::Build(Options({"src", "art"}), &error)) << error;
    std::string dir = m_sDataDir + "/out/AOS/7/";
    auto scripts = AssetBundle::FromFile("scripts", dir + "scripts", &error);
    ASSERT_TRUE(scripts) << error;
    // The exact comparison also proves that the hidden file was left out, and that paths are in
    // sorted order: Korean comes before VALUE.
    EXPECT_EQ(scripts->AssetPaths(), (std::vector<std::string>{"Scripts/Korean/STRING_SERVER.json", "Scripts/VALUE.json"}));
    EXPECT_TRUE(AssetBundle::FromFile("bg", dir + "bg", &error)->Contains("Textures/BG/ROOF.png"));
    EXPECT_TRUE(AssetBundle::FromFile("voice", dir + "voice", &error)->Contains("Sound/Voice/v001.ogg"));
    EXPECT_FALSE(FileUtil::Exists(dir + "notakind"));

    auto manifest = AssetBundleManifest::Parse(*AssetBundle::FromFile("m", dir + "manifest", &error)->LoadText("AssetBundleManifest"));
    ASSERT_TRUE(manifest);
    // The hashes form a chain: the manifest holds the hash of the package, and BundleData.json
    // holds the hash of the manifest. A changed package therefore changes the manifest's hash as
    // well.
    EXPECT_EQ(manifest->HashOf("bg"), Md5::OfFile(dir + "bg"));
    auto data = RecordFromText<ASSET_BUNDLE_DATA>(*FileUtil::ReadText(dir + "BundleData.json"));
    EXPECT_EQ(data->HASH, Md5::OfFile(dir + "manifest"));
    EXPECT_EQ(data->BUNDLE_SIZE.at("scripts"), static_cast<double>(AssetBundle::FromFile("s", dir + "scripts", &error)->SizeBytes()));
}

TEST_F(ContentPackerTest, OnlyChangedPackagesGetNewHashes) {
    Write("src/Scripts/VALUE.json", "[1]");
    Write("src/BG/ROOF.png", "png");
    std::string error;
    ASSERT_TRUE(pack::ContentPacker::Build(Options({"src"}), &error));
    std::string dir = m_sDataDir + "/out/AOS/7/";
    std::string bg = Md5::OfFile(dir + "bg"), scripts = Md5::OfFile(dir + "scripts");
    Write("src/Scripts/VALUE.json", "[2]");
    // The second build goes to the same folder. The bg package must come out byte for byte the
    // same, or clients would download it again for no reason.
    ASSERT_TRUE(pack::ContentPacker::Build(Options({"src"}), &error));
    EXPECT_EQ(Md5::OfFile(dir + "bg"), bg);
    EXPECT_NE(Md5::OfFile(dir + "scripts"), scripts);
}

TEST_F(ContentPackerTest, ClashesAndBadInputAreRefused) {
    Write("a/Scripts/VALUE.json", "[1]");
    Write("b/Scripts/VALUE.json", "[2]");
    std::string error;
    // Both sources give Scripts/VALUE.json with different text. The build is refused instead of
    // letting the order of the sources pick a winner.
    EXPECT_FALSE(pack::ContentPacker::Build(Options({"a", "b"}), &error));
    EXPECT_NE(error.find("also given by"), std::string::npos) << error;
    EXPECT_FALSE(pack::ContentPacker::Build(Options({"missing"}), &error));
    auto o = Options({"a"});
    // Source "a" has no clash on its own, so the version is what must be refused here.
    o.version = 0;
    EXPECT_FALSE(pack::ContentPacker::Build(o, &error));
    // An unknown folder is ignored beside real kinds, but here it is all there is, and a version
    // without packages is refused.
    Write("empty/Nothing/x", "");
    EXPECT_FALSE(pack::ContentPacker::Build(Options({"empty"}), &error));
}
