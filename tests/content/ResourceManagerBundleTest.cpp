/*
 * Loads textures, atlases and tables out of packages that are built in memory and handed to
 * BundleManager, so no server or download is involved. ResourceManager turns a kind into a
 * lower-case package name and puts its prefix before the asset path; the tests check that lookup
 * directly, through the table parser and through widgets that fill themselves. The last test uses
 * a built-in prefab and follows a pooled object from its pop to its return. The fixture sets up
 * prefix and packages before each test, since the lookups depend on both.
 */
#include "content/BundleManager.h"
#include "content/ResourceManager.h"
#include "core/UtilManager.h"
#include "data/records/TableRecords.h"
#include "engine/AssetBundle.h"
#include "engine/FileUtil.h"
#include "engine/render/Texture.h"
#include "content/BundleSpriteInitializer.h"
#include "content/BundleTextureInitializer.h"
#include "content/UIAssetDirection.h"
#include "core/PoolManager.h"
#include "engine/Node.h"
#include "engine/Template.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UITexture.h"
#include "support/GameFixture.h"

#include <SDL.h>
#include <SDL_image.h>

namespace {
// Makes a real 4 by 2 PNG by way of a temporary file. The process id in the file name keeps test
// processes that run side by side from overwriting each other's picture. A file that cannot be
// read gives an empty string.
std::string TinyPng() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, 0xff3b2ae9);
    std::string path = std::filesystem::temp_directory_path() / ("nm-tiny-" + std::to_string(::getpid()) + ".png");
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    std::string png = FileUtil::ReadText(path).value_or("");
    FileUtil::Remove(path);
    return png;
}

class ResourceBundleTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        rm = ResourceManager::Instance();
        // The flag switches package loading on; with false, lookups in packages find nothing even
        // while the packages are held.
        rm->Initialization("Pre/", true);
        std::string png = TinyPng();
        Hold("imagechoice", {{"Pre/Textures/ImageChoice/DOOR.png", png}});
        Hold("scripts", {{"Pre/Scripts/VALUE.json", R"([{"INDEX":51002,"VALUE":30}])"}});
        Hold("bg", {{"Pre/Textures/BG/ROOF.png", png}});
        // The sheet is named without the prefix although its asset is stored under "Pre/", so the
        // atlas loader has to add the prefix itself. NoSheet names no sheet and must give no
        // atlas.
        Hold("atlas", {{"Pre/Atlas/Char_3.prefab", R"({"sheet":"Atlas/Char_3.png","sprites":[{"name":"char","x":0,"y":0,"w":4,"h":2}]})"},
                       {"Pre/Atlas/Char_3.png", png},
                       {"Pre/Atlas/NoSheet.prefab", R"({"sprites":[]})"}});
    }
    void Hold(const std::string& name, const std::map<std::string, std::string>& assets) {
        BundleManager::Instance()->HoldBundle(AssetBundle::FromBytes(name, AssetBundle::Build(assets), nullptr));
    }
    ResourceManager* rm = nullptr;
};
}  // namespace

TEST_F(ResourceBundleTest, KindsAreLookedUpByLowerCaseNameUnderThePrefix) {
    // ImageChoice becomes package "imagechoice", and the path becomes
    // "Pre/Textures/ImageChoice/DOOR.png" from prefix, name and extension.
    auto tex = rm->LoadBundle<Texture>(kBUNDLE::ImageChoice, "Textures/ImageChoice/DOOR", ".png");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->Width(), 4);
    // The same pointer comes back while tex keeps the texture alive; the picture is not decoded
    // into a second object.
    EXPECT_EQ(rm->LoadBundle<Texture>(kBUNDLE::ImageChoice, "Textures/ImageChoice/DOOR", ".png"), tex);  // shared while used
    EXPECT_FALSE(rm->LoadBundle<Texture>(kBUNDLE::ImageChoice, "Textures/ImageChoice/NONE", ".png"));
    // The lookup stays inside the package of the given kind: DOOR is in imagechoice and is not
    // found through BG.
    EXPECT_FALSE(rm->LoadBundle<Texture>(kBUNDLE::BG, "Textures/ImageChoice/DOOR", ".png"));  // package not loaded
    auto atlas = rm->LoadBundleAtlas(kBUNDLE::Atlas, "Atlas/Char_3", ".prefab");
    ASSERT_TRUE(atlas);
    EXPECT_NE(atlas->GetSprite("char"), nullptr);
    EXPECT_FALSE(rm->LoadBundleAtlas(kBUNDLE::Atlas, "Atlas/NoSheet", ".prefab"));  // no atlas on the object
}

TEST_F(ResourceBundleTest, ContentTablesReadThroughTheLoaderAndSwitchOffLeavesBuiltIns) {
    auto rows = UtilManager::Instance()->ParseToBundleData<VALUE_DATA>(kBUNDLE::Scripts, "Scripts/VALUE", ".json");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].VALUE, 30);
    // The scripts package is still held, so the empty results below come from the switch alone.
    // The parser turns the missing text into an empty list.
    rm->Initialization("Pre/", false);
    EXPECT_FALSE(rm->LoadBundle<std::string>(kBUNDLE::Scripts, "Scripts/VALUE", ".json"));
    EXPECT_TRUE(UtilManager::Instance()->ParseToBundleData<VALUE_DATA>(kBUNDLE::Scripts, "Scripts/VALUE", ".json").empty());
    // Built-in resources come from the folder set here and do not pass through the package switch.
    Application::Configure(m_sDataDir, NM_RESOURCE_DIR, "");
    EXPECT_TRUE(rm->LoadResource<std::string>("Scripts/Korean/STRING_LOCAL"));  // built-ins still load
}

TEST_F(ResourceBundleTest, InitializersFillTheirWidgetsAndLeave) {
    Node* root = Template::Instantiate("Prefabs/UI/Test/UIBundleFill", nullptr);
    ASSERT_NE(root, nullptr);
    // The initializers do their work once frames run, so one frame must pass before the widgets
    // are looked at.
    Frames(1);
    auto* sprite = root->Find("Sprite")->GetComponent<UISprite>();
    ASSERT_TRUE(sprite->atlas);
    EXPECT_EQ(sprite->spriteName, "char");
    // A finished initializer removes its own component, which is why a null component means
    // success here.
    EXPECT_EQ(root->Find("Sprite")->GetComponent<BundleSpriteInitializer>(), nullptr);
    EXPECT_NE(root->Find("NoSprite")->GetComponent<BundleSpriteInitializer>(), nullptr);  // nothing to fill: stays
    EXPECT_TRUE(root->Find("Picture")->GetComponent<UITexture>()->mainTexture);
    EXPECT_FALSE(root->Find("Missing")->GetComponent<UITexture>()->mainTexture);  // empty picture
    // A missing picture still counts as handled: the texture stays empty, but the initializer
    // leaves and does not try again.
    EXPECT_EQ(root->Find("Missing")->GetComponent<BundleTextureInitializer>(), nullptr);
}

TEST_F(ResourceBundleTest, AssetDirectionShowsTheAmountAndGoesBackToItsPool) {
    Application::Configure(m_sDataDir, NM_RESOURCE_DIR, "");
    // The folder has just changed, so resources cached from the earlier one are dropped before the
    // prefab is loaded.
    Resources::ClearCache();
    // The tagged root must exist before the pool manager is initialized with that tag.
    Node::Create("UI Root")->SetTag("UIRoot");
    PoolManager::Instance()->Initialization(kTAG::UIRoot);
    PoolManager::Instance()->Create<UIAssetDirection>(Constants::kPREFAB_UI_ASSET_DIRECTION, 1);
    UIAssetDirection* d = PoolManager::Instance()->Pop<UIAssetDirection>();
    ASSERT_NE(d, nullptr);
    // The first number picks the icon, 2000 giving "ITEM_2000", and the second is shown as text
    // with its sign.
    d->UpdateUI(2000, -3);
    EXPECT_TRUE(d->GetNode()->ActiveSelf());
    EXPECT_EQ(d->m_LabelQTY->GetText(), "-3");
    EXPECT_EQ(d->m_SpriteIcon->spriteName, "ITEM_2000");
    // At 60 frames a second this is 1.5 s, long enough for the animation to finish and return the
    // object to its pool without a call from the test.
    Frames(90);  // the float animation ends and gives it back
    EXPECT_EQ(PoolManager::Instance()->IdleCount("UIAssetDirection"), 1);
    EXPECT_FALSE(d->GetNode()->ActiveSelf());
}
