/*
 * Checks that the renderer's shortcuts never change what is seen. The tests build widgets under a
 * root node, draw them with Render or through the engine's Tick, and then look at the saved
 * pixels, at whether a frame was drawn, or at how many widgets were. Whether a picture is opaque
 * or of one colour is found when its texture is made from a surface, and that decides which
 * shortcuts apply. The engine is one shared object, so it is reset around each fixture test and
 * must let go of the fixture's renderer before that is destroyed.
 */
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/render/Font.h"
#include "engine/render/SDLRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UITexture.h"
#include "engine/ui/UIWidget.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {
class SDLRendererTest : public ::testing::Test {
protected:
    // The root is made after the reset, so it belongs to the fresh engine state. Screen and view
    // get the same size, which keeps scaling between them out of the pixel comparison.
    void SetUp() override {
        Engine::Get().Reset();
        Engine::Get().SetScreenSize({720, 1280});
        Engine::Get().SetViewSize({720, 1280});
        ASSERT_TRUE(renderer.Open({true, 1, "test"}));
        root = Node::Create("Root");
    }
    void TearDown() override { Engine::Get().Reset(); }

    // A picture made by `pixel(x, y)` (RGBA bytes).
    static std::shared_ptr<Texture> Picture(int w, int h, const std::function<uint32_t(int, int)>& pixel) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Colours are written 0xRRGGBBAA and stored byte by byte, so 0x336699FF becomes 33
                // 66 99 FF in memory whatever the machine's byte order. Rows are stepped by pitch,
                // since SDL may pad them beyond w * 4.
                uint32_t c = pixel(x, y);
                uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
                p[0] = c >> 24, p[1] = c >> 16, p[2] = c >> 8, p[3] = c;
            }
        return Texture::FromSurface(s, "test");
    }
    UITexture* AddTexture(const char* name, std::shared_ptr<Texture> t, float w, float h, Color tint, float alpha) {
        auto* widget = Node::Create(name, root)->AddComponent<UITexture>();
        widget->mainTexture = std::move(t);
        widget->SetDimensions(w, h);
        widget->color = tint;
        widget->alpha = alpha;
        return widget;
    }
    // A widget with fill set paints its rectangle in its own colour and needs no texture.
    UIWidget* AddFill(const char* name, Color c, float alpha, float w, float h) {
        auto* widget = Node::Create(name, root)->AddComponent<UIWidget>();
        widget->fill = true;
        widget->color = c;
        widget->alpha = alpha;
        widget->SetDimensions(w, h);
        return widget;
    }
    std::vector<uint8_t> Frame() {
        // The process id in the name keeps test programs running side by side from overwriting
        // each other's picture.
        std::string path = (std::filesystem::temp_directory_path() / ("nm-render-" + std::to_string(::getpid()) + ".png")).string();
        EXPECT_TRUE(renderer.SaveScreenshot(path));
        SDL_Surface* raw = IMG_Load(path.c_str());
        // The file goes before the null check, so a picture that cannot be read leaves nothing
        // behind either. The caller then gets an empty vector and has to test for it.
        std::filesystem::remove(path);
        if (!raw) return {};
        // Converting fixes the channel order, whatever format the image loader chose. The bytes
        // are copied out before the surface that owns them is freed.
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        std::vector<uint8_t> out(static_cast<uint8_t*>(s->pixels), static_cast<uint8_t*>(s->pixels) + s->h * s->pitch);
        SDL_FreeSurface(s);
        return out;
    }

    SDLRenderer renderer;
    Node* root = nullptr;
};

// Opaque everywhere and different from pixel to pixel, so a shift or a wrong scale shows. At x
// 360, y 640 red and green are both 127 and blue is 1000 & 0xFF = 232, which gives 0x7F7FE8FF.
uint32_t Gradient(int x, int y) { return (uint32_t(x * 255 / 720) << 24) | (uint32_t(y * 255 / 1280) << 16) | (uint32_t((x + y) & 0xFF) << 8) | 0xFF; }
}  // namespace

// The fast paths draw the pixels SDL's blending draws: an opaque picture stretched over the
// screen, a tinted one-colour fade over it, a translucent fill. The reference scene shows the
// same pictures, each with one pixel out of sight that sends it down SDL's blending path.
TEST_F(SDLRendererTest, FastPathsDrawWhatBlendingDraws) {
    auto frameOf = [&](bool reference) {
        // The old tree has to go first, or the second scene would be drawn together with the
        // first.
        Engine::Get().DestroyImmediate(root);
        root = Node::Create("Root");
        // The corner pixel falls outside the screen: the 760 x 1400 widget overhangs it.
        auto odd = [&](uint32_t c, uint32_t other) { return [=](int x, int y) { return reference && x == 0 && y == 0 ? other : c; }; };
        // Alpha FE in a single pixel is enough to make the picture count as not opaque. One source
        // pixel covers only about 1.06 by 1.09 units here, far less than the overhang.
        AddTexture("BG", Picture(720, 1280, [&](int x, int y) { return reference && x == 0 && y == 0 ? 0x102030FEu : Gradient(x, y); }), 760, 1400,
                   Color{1, 1, 1, 1}, 1);
        // The odd pixel stays opaque but breaks the single colour. It is drawn about 10.6 by 10.9
        // units large, so a much smaller picture would bring it into view.
        AddTexture("Fade", Picture(72, 128, odd(0x000000FF, 0x010000FF)), 760, 1400, Color{0.5f, 0.6f, 0.7f, 1}, 0.37f);
        Color amber = Color::FromHex("E9A23B");
        // White multiplied by the tint is the tint itself, so the picture matches the plain fill.
        // The odd pixel is one step lower in blue, which tint (3B) and alpha (0.45) reduce to
        // about a tenth of a step.
        if (reference) AddTexture("Dim", Picture(400, 300, odd(0xFFFFFFFF, 0xFFFFFEFF)), 400, 300, amber, 0.45f)->GetNode()->localPosition = {0, 0, 0};
        else AddFill("Dim", amber, 0.45f, 400, 300);
        EXPECT_TRUE(renderer.Render());
        return Frame();
    };
    std::vector<uint8_t> fast = frameOf(false), reference = frameOf(true);
    ASSERT_EQ(fast.size(), reference.size());
    ASSERT_FALSE(fast.empty());
    // Bytes are compared without tolerance: a rounding difference of one step in one channel fails
    // the test.
    size_t differing = 0;
    for (size_t i = 0; i < fast.size(); ++i) differing += fast[i] != reference[i];
    EXPECT_EQ(differing, 0u);
}

// A frame that would show what the last one shows is not drawn; any change to what is shown
// draws again.
TEST_F(SDLRendererTest, OnlyChangedFramesAreDrawn) {
    UIWidget* box = AddFill("Box", Color::FromHex("2C2F50"), 1, 200, 100);
    UITexture* picture = AddTexture("Picture", Picture(8, 8, Gradient), 64, 64, Color{1, 1, 1, 1}, 0.5f);
    UILabel* label = nullptr;
    if (Font::Available()) {
        label = Node::Create("Label", root)->AddComponent<UILabel>();
        label->SetText("밤");
    }
    EXPECT_TRUE(renderer.Render());
    EXPECT_FALSE(renderer.Render());
    Engine::Get().Tick(1 / 60.f);
    EXPECT_FALSE(Engine::Get().LastFrameDrawn()) << "no renderer set: nothing drawn";
    // The direct Render above has already shown this scene, so the first Tick with the renderer
    // draws nothing. What was last shown is remembered by the renderer, not by the engine.
    Engine::Get().SetRenderer(&renderer);
    Engine::Get().Tick(1 / 60.f);
    EXPECT_FALSE(Engine::Get().LastFrameDrawn());

    // The changes run in this order and add up. "shown" undoes "hidden", "text" without a font
    // needs the box disabled just before it, and "destroyed" comes last because earlier entries
    // still use the picture pointer.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"position", [&] { box->GetNode()->localPosition.x += 1; }},
        {"parent scale", [&] { root->localScale = {1.5f, 1.5f, 1}; }},
        {"colour", [&] { box->color = Color::FromHex("B23A48"); }},
        {"alpha", [&] { picture->alpha = 0.75f; }},
        {"size", [&] { box->width = 300; }},
        {"picture", [&] { picture->mainTexture = Picture(8, 8, [](int, int) { return 0x336699FFu; }); }},
        {"hidden", [&] { picture->GetNode()->SetActive(false); }},
        {"shown", [&] { picture->GetNode()->SetActive(true); }},
        {"disabled", [&] { box->SetEnabled(false); }},
        {"text", [&] {
             if (label) label->SetText("밤길");
             else box->SetEnabled(true);
         }},
        {"destroyed", [&] { Engine::Get().DestroyImmediate(picture->GetNode()); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        // The first tick must draw the change and the second must find nothing new. A change that
        // kept the frame dirty would fail at the second.
        Engine::Get().Tick(1 / 60.f);
        EXPECT_TRUE(Engine::Get().LastFrameDrawn());
        Engine::Get().Tick(1 / 60.f);
        EXPECT_FALSE(Engine::Get().LastFrameDrawn());
    }
    // Nothing has changed since the last tick, so only the call to Invalidate can make this frame
    // draw.
    renderer.Invalidate();
    EXPECT_TRUE(renderer.Render());
    // The renderer is a member of the fixture and the engine holds its address, so it is taken
    // back before the fixture goes away.
    Engine::Get().SetRenderer(nullptr);
}

// What lies wholly under an opaque widget is not drawn; under a translucent one, or reaching
// out from under it, it is.
TEST_F(SDLRendererTest, WidgetsUnderAnOpaqueOneAreSkipped) {
    // No depth is set, so widgets made later lie on top. The order of these calls is what puts the
    // cover over the two before it.
    AddFill("Base", Color::FromHex("1B1D33"), 1, 720, 1280);
    AddTexture("Inside", Picture(4, 4, Gradient), 100, 100, Color{1, 1, 1, 1}, 1);
    UIWidget* outside = AddFill("ReachesOut", Color::FromHex("E9A23B"), 1, 300, 100);
    // Moved by 300 units, the fill overlaps the 400-unit cover only in part and so has to be
    // drawn.
    outside->GetNode()->localPosition = {300, 0, 0};
    UITexture* cover = AddTexture("Cover", Picture(4, 4, Gradient), 400, 400, Color{1, 1, 1, 1}, 1);
    ASSERT_TRUE(cover->mainTexture->IsOpaque());
    EXPECT_TRUE(renderer.Render());
    EXPECT_EQ(renderer.WidgetsDrawn(), 3) << "the base, the fill reaching out from under the cover, the cover";

    cover->alpha = 0.99f;
    EXPECT_TRUE(renderer.Render());
    EXPECT_EQ(renderer.WidgetsDrawn(), 4) << "a translucent cover hides nothing";

    cover->alpha = 1;
    // Only the last column has alpha 80. Widget alpha and tint are full again, so the opacity must
    // be judged from the picture's own pixels.
    cover->mainTexture = Picture(4, 4, [](int x, int) { return x == 3 ? 0xFFFFFF80u : 0xFFFFFFFFu; });
    EXPECT_FALSE(cover->mainTexture->IsOpaque());
    EXPECT_TRUE(renderer.Render());
    EXPECT_EQ(renderer.WidgetsDrawn(), 4);

    AddFill("Top", Color::FromHex("2C2F50"), 1, 720, 1280);
    EXPECT_TRUE(renderer.Render());
    EXPECT_EQ(renderer.WidgetsDrawn(), 1) << "a full-screen fill on top hides everything";
}

TEST(Texture, MarksOpaqueAndOneColourPicturesAtLoad) {
    // Six pixels of colour a, except the last, at row 1 and column 2, which gets b. A check that
    // stopped before the final pixel would take the mixed pictures for uniform ones.
    auto make = [](uint32_t a, uint32_t b) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
        for (int i = 0; i < 6; ++i) {
            uint32_t c = i == 5 ? b : a;
            uint8_t* p = static_cast<uint8_t*>(s->pixels) + (i / 3) * s->pitch + (i % 3) * 4;
            p[0] = c >> 24, p[1] = c >> 16, p[2] = c >> 8, p[3] = c;
        }
        return Texture::FromSurface(s, "t");
    };
    auto black = make(0x000000FF, 0x000000FF);
    EXPECT_TRUE(black->IsOpaque());
    EXPECT_TRUE(black->IsUniform());
    EXPECT_EQ(black->UniformColor(), 0x000000FFu);
    auto two = make(0x000000FF, 0x000001FF);
    EXPECT_TRUE(two->IsOpaque());
    EXPECT_FALSE(two->IsUniform());
    // The two marks are independent: one colour throughout but half transparent is uniform and not
    // opaque, while two opaque colours are the reverse.
    auto glass = make(0x11223380, 0x11223380);
    EXPECT_FALSE(glass->IsOpaque());
    EXPECT_TRUE(glass->IsUniform());
    auto hole = make(0x112233FF, 0x11223300);
    EXPECT_FALSE(hole->IsOpaque());
    EXPECT_FALSE(hole->IsUniform());
}
