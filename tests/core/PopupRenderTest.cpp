/*
 * Renders the common popup headlessly twice, first with an empty message and then with Korean
 * text, and saves both frames as screenshots. It then counts light pixels in fixed rectangles of
 * the images, with the first frame as the baseline that shows the message area was blank before.
 * The whole test is skipped where the font is absent.
 */
#include "support/FramePixels.h"
#include "core/Constants.h"
#include "core/CoreSceneFixture.h"
#include "core/UIBasePopup.h"
#include "core/UIToast.h"
#include "engine/FileUtil.h"
#include "engine/render/Font.h"
#include "engine/render/SDLRenderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdlib>

namespace {

using PopupRenderTest = CoreSceneFixture;
}  // namespace

TEST_F(PopupRenderTest, HeadlessFrameOfTheCommonPopupShowsItsKoreanMessage) {
    if (!Font::Available()) GTEST_SKIP() << "fonts-nanum is not installed";
    SDLRenderer renderer;
    ASSERT_TRUE(renderer.Open({true, 1, "test"}));
    // The rectangles further down rely on this size: the middle of a 1280 high screen is y = 640,
    // so the message area starts at 640 - 50 - 125 = 465.
    GameManager::Instance()->SetDefaultScreenSize(720, 1280);
    GameManager::Instance()->Push<UIBasePopup>(Constants::kPREFAB_UI_POPUP);
    UIBasePopup* popup = GameManager::Instance()->GetObject<UIBasePopup>();
    ASSERT_NE(popup, nullptr);

    popup->UpdateUI("");
    popup->UpdateYesButton(Constants::kTEXT_CONFIRM, false, nullptr);
    popup->UpdateNoButton(Constants::kTEXT_CANCEL, false, nullptr);
    renderer.Render();
    std::string empty = ShotPath("popup-empty");
    ASSERT_TRUE(renderer.SaveScreenshot(empty));

    popup->UpdateUI(TextManager::Instance()->GetLocalText(40021) + "\n[E9A23B]저장하지 않은 기록[-]은 사라집니다.");
    popup->UpdateYesButton(Constants::kTEXT_CONFIRM, false, nullptr);  // a new message is a new fill
    popup->UpdateNoButton(Constants::kTEXT_CANCEL, false, nullptr);
    PoolManager::Instance()->Create<UIToast>(Constants::kPREFAB_UI_TOAST, 1);
    PoolManager::Instance()->Pop<UIToast>()->Show("기록이 저장되었습니다.", 0);
    Frames(15);
    renderer.Render();
    std::string full = ShotPath("popup-korean");
    ASSERT_TRUE(renderer.SaveScreenshot(full));

    // The message area (centred at y = 50 up from the middle, 250 high) gains glyph pixels.
    SDL_Rect message{100, 640 - 50 - 125, 520, 250};
    // Both images are measured with the same rectangle and the same pixel test, so a difference
    // comes from what was drawn and not from how it was counted.
    int before = CountPixels(empty, message, LightPixel), after = CountPixels(full, message, LightPixel);
    EXPECT_EQ(before, 0);
    EXPECT_GT(after, 300);
    // The no button's light caption on ink is drawn too.
    EXPECT_GT(CountPixels(full, {140, 640 + 150 - 30, 160, 60}, LightPixel), 20);
}
