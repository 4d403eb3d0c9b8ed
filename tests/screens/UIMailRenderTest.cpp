/*
 * Draws the mailbox and its popup without a window and checks the saved pictures by counting
 * pixels of an expected colour. Two mails are sent to the test server, reloaded and opened as in
 * play; then three frames are saved: the list, the claim-all popup and one mail in detail. It is
 * built only when the server is available.
 */
#ifdef NM_HAVE_SERVER
#include "support/FramePixels.h"
#include "screens/MailScreenFixture.h"

#include "engine/render/Font.h"
#include "engine/render/SDLRenderer.h"
#include "screens/UIMail.h"
#include "screens/UIMailPopup.h"
#include "screens/UIMailSlot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>

namespace {

using UIMailRenderTest = MailScreenFixture;
}  // namespace

TEST_F(UIMailRenderTest, HeadlessFramesOfTheMailboxAndThePopupWithAttachments) {
    // Without the font no text can be drawn and the dark pixel count would fail, so the test is
    // skipped.
    if (!Font::Available()) GTEST_SKIP() << "fonts-nanum is not installed";
    SDLRenderer renderer;
    ASSERT_TRUE(renderer.Open({true, 1, "test"}));
    GameManager::Instance()->SetDefaultScreenSize(720, 1280);
    SignInGuest();
    const std::string thanks = "일주일 동안 접속해 주셔서 고마워요.";
    SendMail({"--title", "출석 보상이 도착했어요", "--message", thanks, "--reward", "2000:10", "--reward", "1000:2"});
    // Mail end times are in milliseconds: five hours are 5 * 3600 * 1000 = 18,000,000.
    const std::string fiveHours = std::to_string(NetworkManager::Instance()->GetCurrentUTCTime() + 5 * 3600 * 1000LL);
    SendMail({"--title", "운영팀의 편지", "--message", "새 에피소드가 열렸어요.", "--type", "2", "--end", fiveHours});
    Reload(2);
    GameManager::Instance()->Push<UIMail>(Constants::kPREFAB_UI_MAIL);
    UIMail* mail = GameManager::Instance()->GetObject<UIMail>();
    ASSERT_NE(mail, nullptr);
    ASSERT_TRUE(Until([&] { return mail->IsContentShown() && Idle(); }));
    ASSERT_EQ(mail->Slots().size(), 2u);
    Frames(30);  // past the busy overlay
    renderer.Render();
    std::string box = ShotPath("mail-box");
    ASSERT_TRUE(renderer.SaveScreenshot(box));
    // The title's black text on the paper card of the top row.
    auto dark = [](int r, int g, int b) { return r < 60 && g < 60 && b < 60; };
    // World y points up from the centre of a 1280-high screen, picture y down from its top edge. A
    // slot at y = 300 thus lies at pixel row 340.
    float top = 640 - (mail->Slots().back()->GetNode()->WorldPosition().y);
    EXPECT_GT(CountPixels(box, {200, int(top) - 40, 400, 50}, dark), 100);

    mail->OnBtnObtainAll();
    ASSERT_NE(GameManager::Instance()->GetObject<UIMailPopup>(), nullptr);
    Frames(2);
    renderer.Render();
    std::string popup = ShotPath("mail-popup-attachments");
    ASSERT_TRUE(renderer.SaveScreenshot(popup));
    // The clover's green in the attachment row.
    auto green = [](int r, int g, int b) { return g > 150 && r < 140 && b < 160; };
    // The area covers pixel rows 640 to 780, centred 70 below the middle of the screen.
    EXPECT_GT(CountPixels(popup, {150, 640 + 70 - 70, 420, 140}, green), 200);

    // One mail read in full: its message, the time left and its attachments.
    GameManager::Instance()->Pop<UIMailPopup>();
    UIMailSlot* gift = nullptr;
    for (UIMailSlot* s : mail->Slots())
        if (!s->GetData().REWARD.empty()) gift = s;
    ASSERT_NE(gift, nullptr);
    gift->OnBtnShow();
    ASSERT_TRUE(Until([&] { return GameManager::Instance()->GetObject<UIMailPopup>() != nullptr && Idle(); }));
    // Gives the busy overlay time to fade, or it would tint the colours being counted.
    Frames(30);
    renderer.Render();
    std::string detail = ShotPath("mail-popup-detail");
    ASSERT_TRUE(renderer.SaveScreenshot(detail));
    EXPECT_GT(CountPixels(detail, {150, 640 + 70 - 70, 420, 140}, green), 200);
}
#endif
