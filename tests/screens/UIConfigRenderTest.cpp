#ifdef NM_HAVE_SERVER
#include "screens/ConfigScreenFixture.h"
#include "support/FramePixels.h"

#include "content/AssetBundleConstants.h"
#include "content/BundleManager.h"
#include "content/ResourceManager.h"
#include "engine/AssetBundle.h"
#include "engine/render/Font.h"
#include "engine/render/SDLRenderer.h"
#include "screens/UIConfig.h"
#include "screens/UIReviewPopup.h"

#include <filesystem>

namespace {
using UIConfigRenderTest = ConfigScreenFixture;

// The sample content the build makes sits beside the generated built-in resources.
std::string SampleContentPackage(const std::string& kind) {
    return (std::filesystem::path(Application::GeneratedResourcePath()).parent_path() / "content/AOS/1" / kind).string();
}
}  // namespace

TEST_F(UIConfigRenderTest, HeadlessFramesOfTheSettingsAndTheReviewPopup) {
    if (!Font::Available()) GTEST_SKIP() << "fonts-nanum is not installed";
    SDLRenderer renderer;
    ASSERT_TRUE(renderer.Open({true, 1, "test"}));
    GameManager::Instance()->SetDefaultScreenSize(720, 1280);
    SignInGuest();
    CONFIG_DATA c = DataManager::Instance()->ConfigData();
    c.VIBRATE = false;
    DataManager::Instance()->SetConfigData(c);
    UIConfig* config = Open<UIConfig>("UIConfig", Constants::kPREFAB_UI_CONFIG);
    ASSERT_NE(config, nullptr);
    PumpIdle();
    Frames(30);  // past the busy overlay
    renderer.Render();
    std::string settings = ShotPath("config-settings");
    ASSERT_TRUE(renderer.SaveScreenshot(settings));
    // Four amber switches on the right of the first rows, the vibration switch dark; the
    // transfer entry's reward badge in amber.
    auto rowTop = [](int i) { return 640 - (478 - 48 - i * 96) - 28; };
    EXPECT_GT(CountPixels(settings, {524, rowTop(0), 112, 56}, AmberPixel), 1500);
    EXPECT_LT(CountPixels(settings, {524, rowTop(3), 112, 56}, AmberPixel), 100);
    EXPECT_GT(CountPixels(settings, {560, 640 + 312 - 52 - 24, 120, 48}, AmberPixel), 1500);

    // The guest's transfer entry at full strength, the signed-out look at half: a darker label.
    Close("UIConfig");
    DataManager::Instance()->SetAutoLogin(kLOGIN_TYPE::Google);
    Open<UIConfig>("UIConfig", Constants::kPREFAB_UI_CONFIG);
    Frames(2);
    renderer.Render();
    std::string google = ShotPath("config-settings-google");
    ASSERT_TRUE(renderer.SaveScreenshot(google));
    SDL_Rect transfer{160 + 360 - 140, 640 + 312 - 40, 280, 80};
    EXPECT_GT(CountPixels(settings, transfer, LightPixel), CountPixels(google, transfer, LightPixel) + 200);
    Close("UIConfig");

    ResourceManager::Instance()->Initialization(AssetBundleConstants{}.BundleTargetDirectory, true);
    for (const char* kind : {"atlas", "scripts"}) {
        std::string error;
        auto package = AssetBundle::FromFile(kind, SampleContentPackage(kind), &error);
        ASSERT_TRUE(package) << error;
        BundleManager::Instance()->HoldBundle(std::move(package));
    }
    UIReviewPopup* review = Open<UIReviewPopup>("UIReviewPopup", Constants::kPREFAB_UI_REVIEW_POPUP);
    ASSERT_NE(review, nullptr);
    Frames(2);
    renderer.Render();
    std::string popup = ShotPath("review-popup");
    ASSERT_TRUE(renderer.SaveScreenshot(popup));
    // The character's face above the card, the amber yes button on the card.
    auto skin = [](uint8_t r, uint8_t g, uint8_t b) { return r > 200 && g > 170 && g < 225 && b > 150 && b < 210 && r > b + 20; };
    EXPECT_GT(CountPixels(popup, {210, 40, 300, 300}, skin), 2000);
    EXPECT_GT(CountPixels(popup, {360 + 150 - 135, 640 + 370 - 44, 270, 88}, AmberPixel), 8000);
}
#endif
