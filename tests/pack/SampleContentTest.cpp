/*
 * Goes through the assets that the story tables and the client refer to, and proves that each can
 * be loaded from the built packages and decoded. The tables come from the prepared game data, the
 * packages from the sample content directory. Package opens a package when it is first needed and
 * keeps it for later references, so many assets can share one.
 */
#include "AssetRefs.h"
#include "ContentTree.h"
#include "PreparedTree.h"
#include "content/AssetBundleConstants.h"
#include "engine/AssetBundle.h"
#include "engine/audio/AudioClip.h"
#include "engine/meta/Json.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

namespace {

// The content version the build makes for the embedded server, read back the way the client
// reads it: the package by lower-cased kind, the asset under the bundle target directory.
class SampleContent : public ::testing::Test {
protected:
    const AssetBundle* Package(std::string kind) {
        std::transform(kind.begin(), kind.end(), kind.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // The slot is created empty and filled on first use. If opening fails it stays empty, the
        // failure is recorded with the loader's error, and the caller gets null, which it must
        // check. A later call for the same kind tries again.
        auto& slot = m_Packages[kind];
        if (!slot) {
            std::string error;
            slot = AssetBundle::FromFile(kind, std::string(NM_SAMPLE_CONTENT_DIR) + "/AOS/1/" + kind, &error);
            EXPECT_TRUE(slot) << kind << ": " << error;
        }
        return slot.get();
    }
    std::map<std::string, std::unique_ptr<AssetBundle>> m_Packages;
};

TEST_F(SampleContent, HoldsEveryAssetTheStoryAndTheClientNameInAFormTheClientReads) {
    pack::Diagnostics diag;
    auto prepared = pack::PreparedTree::Prepare(NM_GAMEDATA_DIR, diag);
    ASSERT_TRUE(prepared) << diag.Format("");
    auto tree = pack::ContentTree::Load(prepared->Root(), diag);
    ASSERT_TRUE(diag.Empty()) << diag.Format("");
    const std::string prefix = AssetBundleConstants{}.BundleTargetDirectory;
    int pictures = 0, sounds = 0;
    for (const auto& ref : pack::CollectAssetRefs(tree)) {
        // Adds the package, path and sprite to any failure in this round of the loop; without it a
        // failed check would not say which asset is meant.
        SCOPED_TRACE(ref.package + " " + ref.path + (ref.sprite.empty() ? "" : "#" + ref.sprite));
        const AssetBundle* package = Package(ref.package);
        ASSERT_NE(package, nullptr);
        auto bytes = package->LoadAsset(prefix + ref.path);
        ASSERT_TRUE(bytes);
        std::vector<uint8_t> data(bytes->begin(), bytes->end());
        const std::string& p = ref.path;
        if (p.ends_with(".prefab")) {
            // With false as the last argument a syntax error gives a discarded value instead of an
            // exception, and is_object then fails the check below.
            Json table = Json::parse(*bytes, nullptr, false);
            ASSERT_TRUE(table.is_object() && table.contains("sheet") && table.contains("sprites"));
            // The sprite sheet must be in the same package as the prefab that names it.
            EXPECT_TRUE(package->Contains(prefix + table["sheet"].get<std::string>()));
            auto& s = table["sprites"];
            EXPECT_TRUE(std::any_of(s.begin(), s.end(), [&](const Json& e) { return e.value("name", "") == ref.sprite; }));
        } else if (p.ends_with(".png")) {
            auto texture = Texture::FromPNG(data, p);
            ASSERT_TRUE(texture);
            if (ref.package == "BG") {
                EXPECT_EQ(texture->Width(), 720);
                EXPECT_EQ(texture->Height(), 1280);
            }
            ++pictures;
        } else {
            // Whatever is neither a prefab nor a PNG is taken to be a sound.
            EXPECT_GT(AudioClip::ReadLength(data), 0.05f);
            if (p.ends_with(".ogg")) {
                // An Ogg stream starts with these four bytes, so a file of another format under an
                // .ogg name is caught.
                EXPECT_EQ(bytes->substr(0, 4), "OggS");
            }
            ++sounds;
        }
    }
    // These floors keep the test from passing on an empty or badly shortened reference list, where
    // the loop would check little or nothing. Prefabs count towards neither number.
    EXPECT_GT(pictures, 50);
    EXPECT_GT(sounds, 80);
}

}  // namespace
