#include "support/FramePixels.h"
#include "engine/render/Font.h"
#include "engine/render/SDLRenderer.h"
#include "story/StoryScreenFixture.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UITexture.h"
#include "story/UIScriptLog.h"

#include <cstdlib>

using namespace story_test;

namespace {


using StoryRenderTest = StoryScreenFixture;
}  // namespace

TEST_F(StoryRenderTest, LineTypingOverABackgroundWithAStandingPortrait) {
    if (!Font::Available()) GTEST_SKIP() << "fonts-nanum is not installed";
    SDLRenderer renderer;
    ASSERT_TRUE(renderer.Open({true, 1, "test"}));
    Load(R"([{"INDEX":1,"BG":{"BG_IMG":"ROOF"},"CHARACTER":{"CHAR_STAND":1,"CHAR_CODE":3,"CHAR_FACE":2}}])",
         R"([{"INDEX":1,"SCRIPT":"이 골목에서 [E9A23B]마지막으로[-] 그 사람을 본 게 언제였지? 기억나는 대로 전부 말해 줘."}])");
    d->Play();
    Run(3.2f);  // about a dozen characters typed
    EXPECT_TRUE(talk->IsTyping());
    renderer.Render();
    std::string shot = ShotPath("story-typing");
    ASSERT_TRUE(renderer.SaveScreenshot(shot));
    // The paper box at the bottom carries ink text; the amber name tag sits on its edge.
    EXPECT_GT(CountPixels(shot, {60, 932, 600, 120}, InkPixel), 200);
    EXPECT_GT(CountPixels(shot, {40, 894, 200, 44}, AmberPixel), 2000);
    // The standing figure's coat fills the middle above the box.
    EXPECT_GT(CountPixels(shot, {260, 700, 200, 200}, [](uint8_t r, uint8_t g, uint8_t b) { return r > 60 && r < 90 && b > 110 && b < 135; }),
              10000);
    // The option bar's captions at the top.
    EXPECT_GT(CountPixels(shot, {0, 20, 720, 90}, LightPixel), 100);

    // The heroine answers from inside the box; the finished line ends with the mark.
    VN_TALKBOX_DATA line;
    line.SCRIPT = "그날 밤엔… 아무도 못 봤어요.\\n정말이에요.";
    talk->EnableDirection = true;
    talk->UpdateUI({1, 1, 3}, line, nullptr);
    talk->FinishDirection();
    Frames(20);
    renderer.Render();
    std::string heroine = ShotPath("story-heroine");
    ASSERT_TRUE(renderer.SaveScreenshot(heroine));
    EXPECT_EQ(talk->TextLine(), 1);
    // Her portrait stands in the right part of the box, where the narrower text leaves room.
    EXPECT_GT(CountPixels(heroine, {470, 932, 160, 200}, [](uint8_t r, uint8_t g, uint8_t b) { return r > 120 && g < 80 && b > 70 && b < 100; }),
              3000);
}

TEST_F(StoryRenderTest, ReadingLog) {
    if (!Font::Available()) GTEST_SKIP() << "fonts-nanum is not installed";
    SDLRenderer renderer;
    ASSERT_TRUE(renderer.Open({true, 1, "test"}));
    Load(R"([{"INDEX":1,"BG":{"BG_IMG":"ROOF"}}])", R"([{"INDEX":1,"SCRIPT":"…"}])");
    d->Play();
    d->AddLog(0, "자정이 가까운 시각, 옥상 문은 열려 있었다.");
    d->AddLog(3, "여기서 뭘 하고 있었지?");
    d->AddLog(1, "그냥… 바람 쐬러 나왔어요. 오늘따라 잠이 오지 않아서요.");
    d->AddLog(3, "어젯밤 [E9A23B]11시[-]쯤에도 여기 있었나?");
    d->AddLog(1, "아니요. 그 시간엔 방에 있었어요. 관리인 아저씨가 봤을 거예요.");
    d->AddLog(4, "난 아무것도 못 봤소. 그날은 일찍 잤으니까.");
    option->OnBtnLog();
    Frames(2);
    renderer.Render();
    std::string shot = ShotPath("story-log");
    ASSERT_TRUE(renderer.SaveScreenshot(shot));
    // Title at the top, cards with light text down the list.
    EXPECT_GT(CountPixels(shot, {200, 40, 320, 80}, LightPixel), 300);
    EXPECT_GT(CountPixels(shot, {40, 300, 640, 600}, LightPixel), 2000);
}

// The place's caption reads on the brightest picture: light text on a dark plate sized to it,
// which stays under the effect overlay and goes with the caption.
TEST_F(StoryRenderTest, ThePlaceCaptionReadsOnABrightPicture) {
    if (!Font::Available()) GTEST_SKIP() << "fonts-nanum is not installed";
    SDLRenderer renderer;
    ASSERT_TRUE(renderer.Open({true, 1, "test"}));
    Load(R"([{"INDEX":1,"BG":{"BG_IMG":"WHITE","BG_CAPTION":690001}}])", R"([{"INDEX":1,"SCRIPT":"…"}])");
    d->Play();
    Frames(2);
    ASSERT_EQ(bg->CaptionText(), "옥상 정원");
    UILabel* label = bg->CaptionLabel();
    UISprite* plate = bg->CaptionPlate();
    ASSERT_TRUE(plate && plate->GetNode()->ActiveInHierarchy());
    const float textWidth = label->MeasuredWidth();
    EXPECT_GT(plate->width, textWidth + 30);
    EXPECT_LT(plate->width, textWidth + 100) << "sized to the text, not a bar across the picture";
    EXPECT_LT(plate->depth, bg->EffectTexture()->depth);
    renderer.Render();
    std::string shot = ShotPath("story-caption-bright");
    ASSERT_TRUE(renderer.SaveScreenshot(shot));
    const Vector2 centre = Engine::Get().WorldToScreen({label->GetNode()->localPosition.x, 380});
    const int w = static_cast<int>(textWidth), h = 30;
    const SDL_Rect text{static_cast<int>(centre.x) - w / 2, static_cast<int>(Engine::Get().ScreenSize().y - centre.y) - h / 2, w, h};
    EXPECT_GT(CountPixels(shot, text, InkPixel), w * h / 3) << "dark behind the text";
    EXPECT_GT(CountPixels(shot, text, LightPixel), 150) << "and the text light on it";
    // Gone with the caption when the next picture has none.
    bg->SetCaptionShown(false);
    EXPECT_FALSE(plate->GetNode()->ActiveInHierarchy());
}
