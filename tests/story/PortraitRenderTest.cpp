#include "support/FramePixels.h"
#include "data/CharacterConstants.h"
#include "engine/render/Font.h"
#include "engine/render/SDLRenderer.h"
#include "story/StoryScreenFixture.h"

using namespace story_test;

namespace {

// The skin of the generated faces (EBD3C0 in moonlight), which nothing else on the stage has.
bool SkinPixel(uint8_t r, uint8_t g, uint8_t b) { return r > 222 && r < 246 && g > 198 && g < 222 && b > 178 && b < 202; }

struct Skin {
    int count = 0;
    SDL_Rect box{0, 0, 0, 0};
};

Skin SkinOf(const std::string& png) {
    Skin out;
    SDL_Surface* raw = IMG_Load(png.c_str());
    if (!raw) return out;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            if (!SkinPixel(p[0], p[1], p[2])) continue;
            ++out.count;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    SDL_FreeSurface(s);
    if (x1 >= 0) out.box = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    return out;
}

class PortraitRenderTest : public StoryScreenFixture {
public:
    PortraitRenderTest() { useSampleArt = true; }
};

}  // namespace

// Each face picture is laid exactly over the head the body picture draws: with a face on, the
// skin on the stage covers the same place, and about as much of it, as the body's own head
// alone. A misplaced face shows as a second head (twice the skin, a taller skin area).
TEST_F(PortraitRenderTest, EveryFaceCoversTheBodysOwnHead) {
    if (!Font::Available()) GTEST_SKIP() << "fonts-nanum is not installed";
    CharacterConstants faces = CharacterConstants::LoadFromBundle();
    if (faces.m_ListOfFacePos.empty()) GTEST_SKIP() << "the sample content is not built";
    SDLRenderer renderer;
    ASSERT_TRUE(renderer.Open({true, 0.5f, "test"}));  // half size: the test draws 189 frames
    std::string shot = ShotPath("portrait");
    auto draw = [&](int code, int face) {
        if (code == 1 || code == 2) {
            character->Hide();
            VN_CHARACTER_DATA c;
            c.CHAR_CODE = code;
            c.CHAR_FACE = face;
            VN_TALKBOX_DATA t;
            t.SCRIPT = "…";
            t.TEXT_BOX = 3;
            talk->EnableDirection = true;
            talk->UpdateUI(c, t, nullptr);
        } else {
            talk->Hide();
            VN_CHARACTER_DATA c;
            c.CHAR_STAND = 1;
            c.CHAR_CODE = code;
            c.CHAR_FACE = face;
            character->UpdateUI(c);
        }
        Frames(1);
        renderer.Render();
        EXPECT_TRUE(renderer.SaveScreenshot(shot));
        return SkinOf(shot);
    };
    for (const POS_DATA& p : faces.m_ListOfFacePos) {
        SCOPED_TRACE("character " + std::to_string(p.CODE));
        Skin own = draw(p.CODE, 0);
        ASSERT_GT(own.count, 1000) << "the body draws no head";
        for (int face = 1; face <= 20; ++face) {
            SCOPED_TRACE("face " + std::to_string(face));
            Skin with = draw(p.CODE, face);
            EXPECT_LT(with.count, own.count * 1.1);
            EXPECT_GT(with.count, own.count * 0.8);
            EXPECT_NEAR(with.box.x, own.box.x, 2);
            EXPECT_NEAR(with.box.y, own.box.y, 2);
            EXPECT_NEAR(with.box.w, own.box.w, 2);
            EXPECT_NEAR(with.box.h, own.box.h, 2);
        }
    }
}
