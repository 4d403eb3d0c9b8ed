// Frames of the simulated video, the story's interstitial page and the quit popup.
#include "services/AdsFixture.h"
#include "support/FramePixels.h"
#include "engine/render/Font.h"
#include "engine/render/SDLRenderer.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "services/UIInterstitialAd.h"
#include "services/UIQuitPopup.h"

using namespace ads_test;

namespace {
class AdsRenderTest : public AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        if (!Font::Available()) GTEST_SKIP() << "fonts-nanum is not installed";
        ASSERT_TRUE(renderer.Open({true, 1, "test"}));
    }
    std::string Shot(const std::string& name) {
        renderer.Render();
        std::string path = ShotPath(name);
        EXPECT_TRUE(renderer.SaveScreenshot(path));
        return path;
    }
    SDLRenderer renderer;
};
}  // namespace

TEST_F(AdsRenderTest, RewardedVideoCoversTheScreenWithItsCountdown) {
    ads->Settings().VIDEO_SECONDS = 5;
    iron->ShowRewardedVideo(kAD::BadEnding, [](IronSourceManager::kSTATE) {});
    Run(2.1f);
    std::string shot = Shot("ads-video");
    // Black all round, the amber countdown bar about half full, the close button top right.
    EXPECT_GT(CountPixels(shot, {0, 0, 720, 60}, [](uint8_t r, uint8_t g, uint8_t b) { return r < 10 && g < 10 && b < 10; }), 30000);
    int bar = CountPixels(shot, {60, 1114, 600, 12}, AmberPixel);
    EXPECT_GT(bar, 2400);
    EXPECT_LT(bar, 4800);
    EXPECT_GT(CountPixels(shot, {100, 1020, 520, 60}, AmberPixel), 150) << "the countdown text";
}

TEST_F(AdsRenderTest, InterstitialPageFillsTheScreenWithThePromotion) {
    UIInterstitialAd::Open(cross->GetList()[0], nullptr);
    Frames(2);
    std::string shot = Shot("ads-interstitial");
    // The page's moon (scaled from the 600 x 900 picture) and its amber button.
    EXPECT_GT(CountPixels(shot, {200, 300, 320, 320}, LightPixel), 30000);
    EXPECT_GT(CountPixels(shot, {180, 1030, 360, 140}, AmberPixel), 15000);
}

TEST_F(AdsRenderTest, QuitPopupShowsEveryBannerAndItsButtons) {
    UIQuitPopup::Open();
    Frames(2);
    std::string shot = Shot("ads-quit-popup");
    // Two banner rows in the list, 220 apart: each a light moon on the left and its button.
    for (int row = 0; row < 2; ++row) {
        SDL_Rect moon{90, 305 + 220 * row, 110, 110}, button{505, 388 + 220 * row, 140, 45};
        EXPECT_GT(CountPixels(shot, moon, LightPixel), 8000) << row;
        auto accent = row == 0 ? AmberPixel : [](uint8_t r, uint8_t g, uint8_t b) { return r > 150 && g < 90 && b < 100; };
        EXPECT_GT(CountPixels(shot, button, accent), 5000) << row;
    }
    EXPECT_GT(CountPixels(shot, {400, 1020, 220, 80}, [](uint8_t r, uint8_t g, uint8_t b) { return r > 150 && g < 110 && b < 110; }), 8000)
        << "the red exit button";
}

TEST_F(AdsRenderTest, BannerAndOfferwallFrames) {
    iron->ShowBanner(kAD::DefaultBanner);
    Frames(3);
    std::string banner = Shot("ads-banner");
    EXPECT_GT(CountPixels(banner, {0, 1188, 720, 4}, AmberPixel), 1500) << "the banner's top line";
    // The promotion line stays inside the banner, however long it runs in another font.
    Node* ui = Engine::Get().FindWithTag("UIRoot");
    Node* at = ui ? ui->Find("AdBanner/Root/LabelText") : nullptr;
    ASSERT_NE(at, nullptr);
    auto* line = at->GetComponent<UILabel>();
    for (std::string text : {line->GetText(), line->GetText() + " · 오늘만 클로버 두 배 · 지금 바로"}) {
        line->SetText(text);
        const float right = line->GetNode()->localPosition.x + line->MeasuredWidth();
        EXPECT_LE(right, 360 - 10) << text;
        EXPECT_LE(static_cast<float>(line->Lines().size()) * line->LineHeight(), line->height + 0.5f) << text;
        EXPECT_EQ(UILabel::StripMarkup(text).size(), [&] {
            size_t n = 0;
            for (const auto& l : line->Lines())
                for (const auto& seg : l.segments) n += seg.text.size();
            return n + line->Lines().size() - 1;  // the spaces the wraps took
        }()) << "nothing cut: " << text;
    }
    iron->HideBanner();
    iron->ShowOfferwall([](int) {});
    Frames(3);
    std::string wall = Shot("ads-offerwall");
    EXPECT_GT(CountPixels(wall, {200, 1125, 320, 88}, AmberPixel), 15000) << "the close button";
}
