/*
 * Paints the full-screen story pictures: backgrounds by place name, overlays by effect name, and
 * caption plates. Background fills the canvas, finds a painter in the Places table or falls back
 * to Generic, then adds the vignette and, on request, the caption. The painters share small
 * helpers for sky, stars, skyline, lamps and rain, and layer them from far to near, so the order
 * of calls decides what hides what. One random generator, seeded with the picture's name, runs
 * through the whole painter; adding or removing a draw from it shifts every later random detail of
 * that picture.
 */
#include "Scenes.h"

#include "Palette.h"
#include "Props.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace Palette;

namespace Scenes {
namespace {
Rgba C(uint32_t rgb, float a = 1) { return Rgba::Hex(rgb, a); }
int I(float v) { return static_cast<int>(std::lround(v)); }
// The painters' coordinates are written for this size, and many use plain numbers such as 360 for
// the middle or 720 for the right edge. Changing these constants alone would not rescale a scene.
const int W = 720, H = 1280;

void Sky(Canvas& c, uint32_t top, uint32_t bottom, int h = H) { c.Gradient(0, 0, W, h, C(top), C(bottom)); }

void Stars(Canvas& c, Rng& r, int n, int maxY) {
    for (int k = 0; k < n; ++k) c.Disk(r.Range(0, W), r.Range(0, static_cast<float>(maxY)), r.Range(0.6f, 1.8f), C(kMoon, r.Range(0.3f, 0.9f)));
}

// Sizes follow r, so the marks stay inside the disc at any radius. The halo reaches 3.2 times r: a
// moon of 70 glows out to 224 px.
void Moon(Canvas& c, float x, float y, float r) {
    c.Glow(x, y, r * 3.2f, C(kMoon, 0.18f));
    c.Disk(x, y, r, C(kMoon));
    c.Disk(x - r * 0.3f, y + r * 0.2f, r * 0.22f, C(0xE2DCCD));
    c.Disk(x + r * 0.35f, y - r * 0.3f, r * 0.14f, C(0xE2DCCD));
}

// A row of buildings standing on `base`, with lit windows.
void Skyline(Canvas& c, Rng& r, int base, int minH, int maxH, uint32_t colour, float lit, int minW = 50, int maxW = 130) {
    // Starting up to 40 px left of the picture lets the first building be cut by the edge instead
    // of lining up with it. The last one may run past the right edge in the same way.
    int x = -r.Int(0, 40);
    while (x < W) {
        int w = r.Int(minW, maxW), h = r.Int(minH, maxH);
        // The two extra pixels below the base close any seam with ground painted afterwards.
        // Widths must stay above zero, since the gap added to x can be 0 and the loop would then
        // stop advancing.
        c.Rect(x, base - h, w, h + 2, C(colour));
        // The mast is 60 px long but rises 20 to 60 px above the roof, so its foot is always sunk
        // in the building, which has the same colour.
        if (r.Chance(0.3f)) c.Rect(x + w / 2 - 2, base - h - r.Int(20, 60), 4, 60, C(colour));  // antenna
        // The window grid keeps clear of the walls. A building 50 wide gets columns at 8 and 26,
        // and one 120 high gets five rows, 14 to 102 px below the roof. Each window is lit with
        // chance `lit`, and brightness is drawn from the generator for lit ones alone, so changing
        // `lit` also changes the buildings that follow.
        for (int wy = base - h + 14; wy < base - 16; wy += 22)
            for (int wx = x + 8; wx < x + w - 12; wx += 18)
                if (r.Chance(lit)) c.Rect(wx, wy, 8, 11, C(kAmber, r.Range(0.45f, 0.95f)));
        x += w + r.Int(0, 12);
    }
}

// `ground` is the y of the foot, and the light hangs 34 px to the right of the post. Call this
// after painting the ground, or the pool of light is covered. The pool scales with the glow: 160
// gives an ellipse radius of 144.
void Lamp(Canvas& c, float x, float ground, float height, float glow = 160) {
    c.Line(x, ground, x, ground - height, 8, C(kShadow));
    c.Line(x, ground - height, x + 34, ground - height - 10, 6, C(kShadow));
    c.Glow(x + 34, ground - height, glow, C(kAmber, 0.35f));
    c.Disk(x + 34, ground - height + 4, 10, C(0xFFE3A8));
    // Light pooled on the ground.
    c.Ellipse(x + 20, ground + 6, glow * 0.9f, 22, C(kAmber, 0.14f));
}

// Drops slant right by a quarter of their length, so a 60 px drop moves 15 px. Starting left of
// the picture keeps that edge from looking bare. The drops cover the whole canvas, so anything
// meant to stand in front of the rain must be painted after it.
void Rain(Canvas& c, Rng& r, int n, float alpha = 0.18f) {
    for (int k = 0; k < n; ++k) {
        float x = r.Range(-40, W), y = r.Range(0, H), len = r.Range(20, 60);
        c.Line(x, y, x + len * 0.25f, y + len, 1.6f, C(kMoon, alpha));
    }
}

// The position and size are those of the glass; the frame adds 10 px on each side. The bars come
// last because the gradient would cover them.
void Window(Canvas& c, int x, int y, int w, int h, uint32_t frame, bool night = true) {
    c.Rect(x - 10, y - 10, w + 20, h + 20, C(frame));
    c.Gradient(x, y, w, h, C(night ? kNight : kDusk), C(night ? kInk : kAmber));
    c.Rect(x + w / 2 - 4, y, 8, h, C(frame));
    c.Rect(x, y + h / 2 - 4, w, 8, C(frame));
}

void Studio(Canvas& c, Rng& r) {
    Sky(c, kNight, kNavy);
    // Control-room glass looking into the dark booth, rain beyond it.
    Window(c, 80, 180, 560, 360, kShadow);
    // Painted before the ledge, the sign and the desk, so that these cover the drops that fall on
    // them.
    Rain(c, r, 120, 0.1f);
    c.Rect(0, 560, W, 40, C(kShadow));
    c.Glow(560, 300, 120, C(kAmber, 0.2f));
    c.RoundRect(490, 90, 150, 56, 10, C(0x3A2A2A), C(0x2A2020));
    c.Text(512, 102, "ON AIR", 30, C(kAmber, 0.9f));
    // Mixing desk in perspective, faders and level lamps.
    c.Polygon({{0, 860}, {W, 860}, {W, 1280}, {0, 1280}}, C(kShadow));
    c.Polygon({{40, 700}, {680, 700}, {720, 900}, {0, 900}}, C(kDusk));
    c.Polygon({{0, 900}, {720, 900}, {720, 940}, {0, 940}}, C(kInk));
    for (int k = 0; k < 14; ++k) {
        float fx = 70 + k * 42.0f;
        // Each track leans towards the middle of the desk by 8% of its distance from x = 360. The
        // first runs from x = 70 to about 93.
        c.Line(fx, 730, fx - (fx - 360) * 0.08f, 880, 4, C(kNight));
        // The knob takes half of that lean, which is where the track lies midway down, since its
        // random height varies around the middle. The 8 px to the left centre it on the track.
        c.RoundRect(I(fx - 8 - (fx - 360) * 0.04f), I(r.Range(750, 850)), 18, 12, 3, C(kMoon), C(0xC9C4B8));
        // Lamps 4 and 9 are pale and the other twelve amber.
        c.Disk(fx, 715, 4, C(k % 5 == 4 ? kMoon : kAmber, r.Range(0.5f, 1)));
    }
    c.RoundRect(70, 600, 160, 100, 6, C(kInk), C(kNight));
    c.RoundRect(490, 600, 160, 100, 6, C(kInk), C(kNight));
    // The level marks stay inside the left screen: x runs from 86 to 214 and y from about 620 to
    // 680.
    for (int k = 0; k < 12; ++k) c.Rect(86 + k * 11, 690 - r.Int(10, 70), 7, 3, C(kAmber, 0.9f));
}

// Nothing here is random. The generator is accepted because every painter must fit the function
// pointer in Place, and the cast to void below quiets the unused-parameter warning.
void OnAir(Canvas& c, Rng& r) {
    Sky(c, kNavy, kInk);
    // Foam panels on the wall.
    for (int y = 0; y < 760; y += 80)
        for (int x = (y / 80) % 2 * 40 - 40; x < W; x += 80) c.RoundRect(x + 4, y + 4, 72, 72, 6, C(kInk), C(kNavy));
    c.Glow(360, 170, 220, C(kAmber, 0.25f));
    c.RoundRect(220, 120, 280, 100, 16, C(0x3A2A2A), C(0x2A2020));
    c.RoundRectOutline(220, 120, 280, 100, 16, 3, C(kAmber));
    c.Text(360, 140, "ON AIR", 54, C(0xF3C57A), true);
    // Microphone on its arm over the desk.
    c.Line(620, 420, 470, 560, 10, C(kShadow));
    c.Line(470, 560, 380, 520, 10, C(kShadow));
    // At size 200 one drawing unit is 2 px, so the microphone spans y = 500 to 704 and ends above
    // the desk at 760. It follows the arm so that its body hides the arm's end at (380, 520).
    Props::Draw(c, "mic", 360, 600, 200);
    c.Polygon({{0, 780}, {W, 780}, {W, H}, {0, H}}, C(kShadow));
    c.Polygon({{60, 760}, {660, 760}, {700, 830}, {20, 830}}, C(kDusk));
    // Headphones resting on the desk.
    c.Ring(180, 760, 60, 10, C(kNight));
    c.RoundRect(108, 740, 30, 50, 10, C(kAmber), C(0xC98A2E));
    c.RoundRect(222, 740, 30, 50, 10, C(kAmber), C(0xC98A2E));
    (void)r;
}

void Rooftop(Canvas& c, Rng& r) {
    Sky(c, kNight, kInk, 900);
    Stars(c, r, 90, 600);
    Moon(c, 520, 230, 70);
    Skyline(c, r, 880, 120, 360, kShadow, 0.22f);
    // The roof starts at 880, the skyline's base, and covers the last 20 rows of sky and the
    // buildings' overlap.
    c.Gradient(0, 880, W, 400, C(0x23253D), C(kNight));
    // Railing in the foreground, a water tank and the station's antenna.
    c.Rect(0, 840, W, 8, C(kDusk));
    for (int x = 20; x < W; x += 60) c.Rect(x, 840, 6, 80, C(kDusk));
    c.Rect(0, 916, W, 8, C(kDusk));
    c.RoundRect(60, 560, 160, 200, 20, C(0x2A2D48), C(0x1F2138));
    c.Rect(70, 760, 12, 100, C(kShadow));
    c.Rect(196, 760, 12, 100, C(kShadow));
    c.Line(600, 900, 600, 420, 8, C(kShadow));
    c.Line(560, 900, 600, 600, 4, C(kShadow));
    c.Line(640, 900, 600, 600, 4, C(kShadow));
    c.Glow(600, 420, 30, C(kAmber, 0.7f));
}

void Street(Canvas& c, Rng& r) {
    Sky(c, kNight, kNavy, 700);
    Stars(c, r, 30, 300);
    // Buildings on both sides leaning to a vanishing point.
    const float vx = 360, vy = 620;
    c.Polygon({{0, 0}, {250, 380}, {250, 700}, {0, 1280}}, C(0x202238));
    c.Polygon({{720, 0}, {470, 380}, {470, 700}, {720, 1280}}, C(0x1D1F35));
    for (int k = 0; k < 10; ++k) {
        // t runs from 0 near the viewer to 0.9 far away. Windows move inwards and down and shrink
        // with it: the left one is 40 px wide at t = 0 and 22 px at t = 0.9. The right-hand row
        // uses the same numbers mirrored about x = 360.
        float t = k / 10.0f, y0 = 120 + t * 420;
        c.Polygon({{20 + t * 200, y0}, {60 + t * 180, y0 + 8}, {60 + t * 180, y0 + 60 - t * 30}, {20 + t * 200, y0 + 50 - t * 30}}, C(kAmber, r.Range(0.2f, 0.8f)));
        c.Polygon({{700 - t * 200, y0}, {660 - t * 180, y0 + 8}, {660 - t * 180, y0 + 60 - t * 30}, {700 - t * 200, y0 + 50 - t * 30}}, C(kMoon, r.Range(0.05f, 0.3f)));
    }
    c.Polygon({{250, 700}, {470, 700}, {720, 1280}, {0, 1280}}, C(0x15162A));
    for (int k = 0; k < 6; ++k) {
        float t0 = k / 6.0f, t1 = t0 + 0.07f;
        // Squaring t spreads the lane marks apart and lengthens them towards the viewer. The first
        // runs from y = 700 to about 703, the last from about 1117 to 1190.
        auto at = [&](float t) { return vy + 80 + t * t * 600; };
        c.Polygon({{vx - 4 - t0 * 20, at(t0)}, {vx + 4 + t0 * 20, at(t0)}, {vx + 4 + t1 * 20, at(t1)}, {vx - 4 - t1 * 20, at(t1)}}, C(kMoon, 0.5f));
    }
    c.RoundRect(40, 300, 120, 60, 8, C(kAmber), C(0xC98A2E));
    c.Text(100, 312, "약국", 30, C(kNavy), true);
    Lamp(c, 130, 1000, 420);
    Lamp(c, 560, 880, 300, 110);
    Rain(c, r, 160);
    // Reflections on the wet road.
    c.Ellipse(170, 1060, 60, 140, C(kAmber, 0.12f));
}

// The four surfaces meet at the corners of the far wall, (260, 420) to (460, 760), so moving that
// wall means changing every polygon here. No random values are used.
void Corridor(Canvas& c, Rng& r) {
    c.Rect(0, 0, W, H, C(kNavy));
    c.Polygon({{0, 0}, {720, 0}, {460, 420}, {260, 420}}, C(0x24263E));         // ceiling
    c.Polygon({{0, 1280}, {720, 1280}, {460, 760}, {260, 760}}, C(0x17182B));    // floor
    c.Polygon({{0, 0}, {260, 420}, {260, 760}, {0, 1280}}, C(kInk));             // left wall
    c.Polygon({{720, 0}, {460, 420}, {460, 760}, {720, 1280}}, C(0x272A47));     // right wall
    c.Rect(260, 420, 200, 340, C(kNight));
    c.Rect(330, 560, 60, 200, C(kShadow));
    c.Rect(338, 520, 44, 20, C(0x4E7D4B));  // exit sign
    for (int k = 0; k < 4; ++k) {
        // Despite its name, `half` is the whole width of a ceiling light; half of it is taken off
        // to centre the light on x = 360. Widths go 120, 96, 72, 48 as the lights recede.
        float t = k / 4.0f, y = 40 + t * 330, half = 120 * (1 - t * 0.8f);
        c.RoundRect(I(360 - half / 2), I(y), I(half), I(14 - t * 8), 4, C(kMoon, 0.9f - t * 0.4f), C(kMoon, 0.9f - t * 0.4f));
        c.Glow(360, y + 20, 200 * (1 - t * 0.6f), C(kMoon, 0.08f));
    }
    // Doors along the walls.
    for (int k = 0; k < 3; ++k) {
        float t = k / 3.0f, x0 = 40 + t * 180, x1 = x0 + 70 * (1 - t * 0.6f);
        float top0 = 300 + t * 130, bot0 = 1100 - t * 300;
        c.Polygon({{x0, top0}, {x1, top0 + 30 * (1 - t)}, {x1, bot0 - 60 * (1 - t)}, {x0, bot0}}, C(kShadow, 0.8f));
        // The right-hand doors mirror the left ones about x = 360: 40 becomes 680, and the width
        // is subtracted instead of added.
        float rx0 = 680 - t * 180, rx1 = rx0 - 70 * (1 - t * 0.6f);
        c.Polygon({{rx0, top0}, {rx1, top0 + 30 * (1 - t)}, {rx1, bot0 - 60 * (1 - t)}, {rx0, bot0}}, C(kShadow, 0.8f));
        c.Disk(x1 - 12, (top0 + bot0) / 2, 5, C(kAmber));
    }
    c.Ellipse(360, 900, 200, 40, C(kMoon, 0.06f));
    (void)r;
}

void DawnCity(Canvas& c, Rng& r) {
    c.Gradient(0, 0, W, 420, C(kNavy), C(kDusk));
    // Starts with the colour and at the row where the upper gradient ends, so the two halves of
    // the sky join without a line.
    c.Gradient(0, 420, W, 400, C(kDusk), C(kAmber));
    // The glow comes before both skylines, so the light seems to rise behind the city.
    c.Glow(360, 830, 360, C(0xF6C878, 0.6f));
    c.Disk(560, 180, 40, C(kMoon, 0.35f));
    Skyline(c, r, 900, 140, 420, kInk, 0.05f);
    // The nearer row is at least 60 px high on base 960, so its roofs reach y = 900 or higher and
    // hide the feet of the far row, except in the narrow gaps between buildings.
    Skyline(c, r, 960, 60, 200, kNavy, 0.02f, 80, 160);
    c.Gradient(0, 960, W, 320, C(kNavy), C(kNight));
    for (int k = 0; k < 8; ++k) c.Line(r.Range(0, W), r.Range(980, 1260), r.Range(0, W), r.Range(980, 1260), 2, C(kAmber, 0.1f));
    for (int k = 0; k < 5; ++k) {
        float bx = 120 + k * 30.0f, by = 300 + (k % 2) * 20.0f;
        c.Line(bx - 10, by, bx, by + 6, 2.5f, C(kNight)), c.Line(bx, by + 6, bx + 10, by, 2.5f, C(kNight));  // birds
    }
}

void Diner(Canvas& c, Rng& r) {
    Sky(c, kNight, kNavy, 560);
    Skyline(c, r, 520, 100, 300, kShadow, 0.15f);
    // The diner's wall begins at the skyline's base and hides everything painted below it.
    c.Rect(0, 520, W, 760, C(0x22243C));
    // The warm shop window with its counter and stools.
    c.Rect(60, 600, 600, 420, C(kShadow));
    c.Gradient(80, 620, 560, 380, C(0xF3C57A), C(kAmber));
    c.Rect(80, 860, 560, 40, C(0x7A5530));
    for (int k = 0; k < 5; ++k) {
        float x = 140 + k * 110.0f;
        c.Rect(I(x - 4), 900, 8, 90, C(kShadow));
        c.Ellipse(x, 900, 32, 10, C(kInk));
    }
    c.Disk(300, 790, 30, C(kShadow, 0.7f));  // a lone customer's head
    c.RoundRect(240, 820, 120, 60, 20, C(kShadow, 0.7f), C(kShadow, 0.7f));
    c.Rect(80, 740, 560, 6, C(kShadow, 0.5f));
    // Laid over the window, counter and customer so that the light also spreads onto the frame and
    // wall. The sign comes later and keeps its clear colours.
    c.Glow(360, 800, 420, C(kAmber, 0.25f));
    c.RoundRect(150, 540, 420, 70, 10, C(kInk), C(kNavy));
    c.RoundRectOutline(150, 540, 420, 70, 10, 3, C(kAmber));
    c.Text(360, 552, "24시 기사식당", 40, C(kAmber), true);
    c.Gradient(0, 1030, W, 250, C(0x191A2D), C(kNight));
    c.Ellipse(360, 1080, 300, 40, C(kAmber, 0.18f));
    // Last, so the rain falls in front of the shop.
    Rain(c, r, 90, 0.14f);
}

void Harbor(Canvas& c, Rng& r) {
    Sky(c, kNight, kInk, 700);
    Stars(c, r, 70, 500);
    Moon(c, 200, 240, 56);
    // Cranes and stacked containers on the far quay.
    for (int k = 0; k < 3; ++k) {
        float x = 380 + k * 120.0f;
        c.Line(x, 700, x, 380 + k * 20, 8, C(kShadow));
        c.Line(x - 60, 400 + k * 20, x + 90, 400 + k * 20, 8, C(kShadow));
        c.Line(x, 380 + k * 20, x + 90, 400 + k * 20, 3, C(kShadow));
        c.Glow(x, 380 + k * 20, 16, C(kAmber, 0.6f));
    }
    // Three columns by three rows, filled from the bottom. Because a row has an odd number of
    // containers, alternating by k also alternates from row to row, like a chessboard.
    for (int k = 0; k < 9; ++k) c.Rect(340 + (k % 3) * 120, 640 - (k / 3) * 30, 110, 28, C(k % 2 ? 0x3A2F2A : kDusk));
    c.Rect(0, 700, W, 4, C(kMoon, 0.25f));
    c.Gradient(0, 700, W, 580, C(0x202444), C(kNight));
    // The moon's path on the water.
    for (int k = 0; k < 24; ++k) {
        float y = 720 + k * 22.0f, w = 30 + k * 4.0f;
        // Centred on x = 200, which must follow the moon's position above. Strips widen from 30 to
        // 122 px towards the viewer while alpha falls from 0.4 to 0.124; at this slope more than
        // 33 strips would take it below zero.
        c.Rect(I(200 - w / 2 + r.Range(-20, 20)), I(y), I(w), 3, C(kMoon, 0.4f - k * 0.012f));
    }
    // Pier in the foreground with bollards.
    c.Polygon({{420, 900}, {720, 860}, {720, 1280}, {300, 1280}}, C(0x2A2320));
    for (int k = 0; k < 4; ++k) c.Rect(330 + k * 100, 1000 - k * 30, 18, 280, C(kShadow));
    c.RoundRect(560, 900, 40, 40, 12, C(kShadow), C(kShadow));
    Lamp(c, 640, 880, 260, 120);
}

void Police(Canvas& c, Rng& r) {
    Sky(c, kNight, kNavy, 700);
    Stars(c, r, 40, 300);
    c.Rect(60, 300, 600, 620, C(0x2A2D48));
    c.Rect(60, 300, 600, 40, C(kInk));
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 6; ++col) {
            // One window is 60 x 70, so the grid ends at x = 620 and y = 780, inside the wall and
            // above the door at 800.
            bool lit = r.Chance(0.45f);
            c.Rect(100 + col * 92, 380 + row * 110, 60, 70, lit ? C(kMoon, 0.75f) : C(kNight));
        }
    c.RoundRect(200, 320, 320, 50, 8, C(kNavy), C(kNavy));
    c.Text(360, 328, "서해경찰서", 32, C(kMoon), true);
    c.Rect(290, 800, 140, 120, C(kAmber, 0.65f));
    c.Rect(355, 800, 10, 120, C(kShadow));
    // Each step starts 30 px further left and is 60 px wider, so all stay centred on x = 360. Four
    // steps of 24 px lead from the wall's foot at 920 exactly to the pavement at 1016.
    for (int k = 0; k < 4; ++k) c.Rect(240 - k * 30, 920 + k * 24, 240 + k * 60, 24, C(k % 2 ? 0x31344F : 0x2A2D48));
    c.Rect(0, 1016, W, 264, C(0x17182B));
    c.Line(620, 1016, 620, 560, 5, C(kMoon, 0.6f));  // flagpole
    c.Polygon({{622, 560}, {700, 580}, {622, 600}}, C(kMoon, 0.7f));
    Lamp(c, 80, 1016, 380);
}

void Subway(Canvas& c, Rng& r) {
    c.Rect(0, 0, W, H, C(0x24263E));
    c.Polygon({{0, 0}, {720, 0}, {480, 380}, {240, 380}}, C(0x303352));
    c.Polygon({{240, 380}, {480, 380}, {480, 720}, {240, 720}}, C(kNight));  // door at the far end
    c.Rect(352, 400, 16, 300, C(kShadow));
    c.Polygon({{0, 1280}, {720, 1280}, {480, 720}, {240, 720}}, C(0x1B1C30));
    // Dark windows and the long seats.
    c.Polygon({{0, 260}, {240, 440}, {240, 600}, {0, 640}}, C(kNight));
    c.Polygon({{720, 260}, {480, 440}, {480, 600}, {720, 640}}, C(kNight));
    for (int k = 0; k < 6; ++k) c.Disk(r.Range(10, 220), r.Range(320, 600), r.Range(4, 10), C(kAmber, 0.5f));  // lights outside
    c.Polygon({{0, 760}, {240, 700}, {240, 760}, {0, 900}}, C(kDusk));
    c.Polygon({{720, 760}, {480, 700}, {480, 760}, {720, 900}}, C(kDusk));
    for (int k = 0; k < 6; ++k) {
        // Lights shrink towards the far door: the first is 120 px wide at y = 40, the last 20 px
        // at about y = 307, still above the end wall at 380.
        float t = k / 6.0f, y = 40 + t * 320;
        c.RoundRect(I(360 - 60 * (1 - t)), I(y), I(120 * (1 - t)), 8, 3, C(kMoon, 0.8f), C(kMoon, 0.8f));
    }
    // Poles and hanging straps.
    c.Line(150, 0, 150, 1280, 10, C(0x8A8794));
    c.Line(570, 0, 570, 1280, 10, C(0x8A8794));
    for (int k = 0; k < 5; ++k) {
        float x = 200 + k * 80.0f;
        c.Line(x, 100, x, 180, 3, C(0x8A8794));
        c.Ring(x, 196, 16, 4, C(kMoon, 0.7f));
    }
}

void Taxi(Canvas& c, Rng& r) {
    Sky(c, kNight, kNavy, 760);
    // City lights through the windscreen, out of focus.
    for (int k = 0; k < 40; ++k) {
        // Lights may fall as low as y = 740; the dashboard, whose edge slopes from 760 on the left
        // to 700 on the right, then covers the lowest ones.
        float x = r.Range(0, W), y = r.Range(300, 740), rr = r.Range(10, 34);
        c.Disk(x, y, rr, C(r.Chance(0.75f) ? kAmber : kMoon, r.Range(0.15f, 0.4f)), 6);
    }
    Rain(c, r, 100, 0.14f);
    // Dashboard, wheel and the meter.
    c.Polygon({{0, 760}, {W, 700}, {W, H}, {0, H}}, C(kShadow));
    c.Polygon({{0, 0}, {120, 0}, {60, 760}, {0, 780}}, C(kShadow));
    c.Polygon({{720, 0}, {620, 0}, {680, 700}, {720, 700}}, C(kShadow));
    c.Ring(230, 1020, 200, 30, C(0x2A2D48));
    // Both spokes end about 192 px from the hub, just at the rim of radius 200. A new wheel size
    // needs new end points.
    c.Line(230, 1020, 80, 1140, 24, C(0x2A2D48));
    c.Line(230, 1020, 380, 1140, 24, C(0x2A2D48));
    c.RoundRect(460, 780, 200, 90, 10, C(kNight), C(kNight));
    c.Text(560, 796, "12,400", 44, C(kAmber), true);
    c.RoundRect(300, 40, 120, 40, 8, C(kShadow), C(kShadow));  // mirror
}

void Tower(Canvas& c, Rng& r) {
    Sky(c, kNight, kInk);
    Stars(c, r, 110, 800);
    Moon(c, 180, 200, 46);
    // Hill, then the lattice tower standing on it.
    c.Polygon({{0, 980}, {200, 900}, {420, 870}, {720, 940}, {720, H}, {0, H}}, C(kShadow));
    // The bracing below depends on these numbers: twelve sections of 60 px fill exactly the 720 px
    // between base and top.
    const float cx = 430, top = 160, base = 880;
    c.Line(cx - 150, base, cx - 10, top, 8, C(kShadow));
    c.Line(cx + 150, base, cx + 10, top, 8, C(kShadow));
    for (int k = 0; k < 12; ++k) {
        // The legs close in from 150 to 10 px over twelve sections, about 11.7 px each, so every
        // brace ends on a leg. In the last section w0 is 21.3 and w1 is 9.6.
        float y0 = base - k * 60.0f, y1 = y0 - 60, w0 = 150 - k * 11.7f, w1 = w0 - 11.7f;
        c.Line(cx - w0, y0, cx + w1, y1, 3, C(kShadow));
        c.Line(cx + w0, y0, cx - w1, y1, 3, C(kShadow));
        c.Line(cx - w0, y0, cx + w0, y0, 3, C(kShadow));
    }
    c.Line(cx, top, cx, top - 80, 5, C(kShadow));
    c.Glow(cx, top - 80, 50, C(kBlood, 0.9f));
    c.Disk(cx, top - 80, 7, C(0xE36A77));
    c.Line(0, 1100, 720, 1030, 3, C(kDusk));  // fence wire
    // The posts drop and rise with the wire's slope of about a tenth, which keeps the wire some 20
    // px below each post's top.
    for (int x = 30; x < W; x += 90) c.Line(static_cast<float>(x), 1160 - x * 0.1f, static_cast<float>(x), 1080 - x * 0.1f, 6, C(kDusk));
}

void TowerInside(Canvas& c, Rng& r) {
    c.Gradient(0, 0, W, H, C(kNight), C(0x1F2035));
    // Girders crossing overhead, a staircase climbing the wall.
    for (int k = 0; k < 5; ++k) {
        float y = 80 + k * 160.0f;
        c.Line(0, y, W, y + 60, 14, C(kShadow));
        c.Line(0, y + 60, W, y, 6, C(kShadow, 0.8f));
    }
    for (int k = 0; k < 12; ++k) {
        // Steps are 60 px wide but advance 40, so each overlaps the next by 20 px while climbing
        // 60.
        float x = 60 + k * 40.0f, y = 1100 - k * 60.0f;
        c.Rect(I(x), I(y), 60, 10, C(0x3A3E66));
    }
    c.Line(60, 1110, 540, 450, 5, C(0x3A3E66));
    c.Line(100, 1060, 580, 400, 3, C(0x3A3E66));
    // A single bulb and the old transmitter cabinets under it.
    c.Line(360, 0, 360, 430, 2, C(kShadow));
    // The glow follows the girders and stairs so that it lights them; the cabinets painted after
    // it stay dark.
    c.Glow(360, 450, 340, C(kAmber, 0.3f));
    c.Disk(360, 450, 16, C(0xFFE3A8));
    for (int k = 0; k < 3; ++k) {
        c.Rect(380 + k * 110, 820, 100, 300, C(kInk));
        // The one pale lamp moves along by cabinet: first in the first, second in the second,
        // third in the third.
        for (int d = 0; d < 4; ++d) c.Disk(400 + k * 110.0f + d * 20, 860, 5, C(d == k ? kMoon : kAmber, 0.8f));
        c.Rect(390 + k * 110, 900, 80, 120, C(kNavy));
    }
    c.Rect(0, 1120, W, 160, C(kShadow));
    for (int k = 0; k < 20; ++k) c.Disk(r.Range(0, W), r.Range(100, 1100), 1.5f, C(kMoon, 0.3f));  // dust
}

void Tunnel(Canvas& c, Rng& r) {
    Sky(c, kNight, kNavy, 600);
    c.Rect(0, 0, W, H, C(0x1F2136));
    // Arched mouth, the dark inside getting darker towards the far end.
    c.Ellipse(360, 560, 320, 380, C(0x15162A));
    c.Rect(40, 560, 640, 560, C(0x15162A));
    c.Ellipse(360, 620, 160, 200, C(kNight));
    c.Rect(200, 620, 320, 380, C(kNight));
    c.Ellipse(360, 680, 60, 80, C(kShadow));
    for (int k = 0; k < 5; ++k) {
        float t = k / 5.0f;
        // The wall lamps come in mirrored pairs that move inwards as they recede: from x = 120 and
        // 600 to 280 and 440, with the radius falling from 80 to about 35.
        c.Glow(120 + t * 200, 520 + t * 120, 80 * (1 - t * 0.7f), C(kAmber, 0.45f - t * 0.08f));
        c.Glow(600 - t * 200, 520 + t * 120, 80 * (1 - t * 0.7f), C(kAmber, 0.3f - t * 0.05f));
    }
    c.Polygon({{40, 1120}, {680, 1120}, {430, 760}, {290, 760}}, C(0x191A2B));
    for (int k = 0; k < 14; ++k) c.Ellipse(r.Range(60, 660), r.Range(1080, 1240), r.Range(10, 30), r.Range(6, 12), C(kDusk));  // rubble
    c.Rect(0, 1120, W, 160, C(kShadow));
    c.Polygon({{200, 200}, {520, 200}, {500, 240}, {220, 240}}, C(kDusk));
    c.Text(360, 204, "출입금지", 28, C(kBlood), true);
}

// Stands in for any name not in the table. Moon and lamp positions are random as well, so
// different unknown names can be told apart, and the moon's range keeps its whole disc in the
// picture.
void Generic(Canvas& c, Rng& r) {
    Sky(c, kNight, kInk, 900);
    Stars(c, r, 60, 500);
    Moon(c, r.Range(150, 570), r.Range(150, 320), 50);
    Skyline(c, r, 900, 160, 480, kShadow, 0.25f);
    c.Gradient(0, 900, W, 380, C(0x1C1D31), C(kNight));
    Lamp(c, r.Range(100, 600), 1000, 360);
}

struct Place {
    void (*draw)(Canvas&, Rng&);
    const char* caption;
};

// Built on the first call and kept until the program ends, so the iterators and caption pointers
// taken from it stay valid. Keys match exactly, case included. A new place needs its painter
// defined above and one entry here.
const std::map<std::string, Place>& Places() {
    static const std::map<std::string, Place> places = {
        {"STUDIO", {Studio, "월평FM 3층 부조정실"}},   {"ONAIR", {OnAir, "온에어 부스"}},
        {"ROOFTOP", {Rooftop, "월평FM 옥상"}},         {"STREET_NIGHT", {Street, "월평동 밤거리"}},
        {"CORRIDOR", {Corridor, "방송국 복도"}},       {"DAWN_CITY", {DawnCity, "새벽의 서해시"}},
        {"DINER", {Diner, "24시 기사식당"}},           {"HARBOR", {Harbor, "서해항 부두"}},
        {"POLICE", {Police, "서해경찰서"}},            {"SUBWAY", {Subway, "지하철 막차"}},
        {"TAXI", {Taxi, "심야 택시 안"}},              {"TOWER", {Tower, "등대산 송신탑"}},
        {"TOWER_INSIDE", {TowerInside, "송신탑 내부"}}, {"TUNNEL", {Tunnel, "등대산 폐터널"}},
    };
    return places;
}

}  // namespace

// An unknown name gives an empty string here, while Background shows the name itself as its
// caption.
std::string CaptionOf(const std::string& name) {
    auto it = Places().find(name);
    return it == Places().end() ? std::string() : it->second.caption;
}

namespace {
// Counts bytes, not characters, and assumes UTF-8. "서해경찰서" has 15 bytes, so its plate is 40 + 135
// = 175 px wide. The fixed 40 covers the 22 px before the text and 18 px after it.
int CaptionWidth(const std::string& text) { return 40 + static_cast<int>(text.size()) * 9; }  // about 26 px per Hangul syllable (3 bytes)
void CaptionAt(Canvas& c, int x, int y, const std::string& text) {
    c.RoundRect(x, y, CaptionWidth(text), 52, 14, C(kNavy, 0.82f), C(kNavy, 0.82f));
    c.RoundRect(x, y, 6, 52, 3, C(kAmber), C(kAmber));
    c.Text(x + 22, y + 12, text, 26, C(kMoon));
}
}  // namespace

// Returning early on empty text avoids a bare plate 40 px wide.
void Caption(Canvas& c, const std::string& text) {
    if (text.empty()) return;
    // Below the story's option bar and the top bar, which cover the top of the picture.
    CaptionAt(c, 40, 236, text);
}

// The canvas has exactly the plate's size, so its height of 52 must stay equal to the one in
// CaptionAt. Empty text is not skipped here and yields a plate without words.
Canvas CaptionPicture(const std::string& text) {
    Canvas c(CaptionWidth(text), 52);
    CaptionAt(c, 0, 0, text);
    return c;
}

void Background(Canvas& c, const std::string& name, bool caption) {
    Rng r(name);
    // Uses the canvas's own size, unlike the painters, so any area beyond 720 x 1280 still gets a
    // colour.
    c.Rect(0, 0, c.Width(), c.Height(), C(kNight));  // a background is opaque everywhere
    auto it = Places().find(name);
    if (it != Places().end()) it->second.draw(c, r);
    else Generic(c, r);
    // The caption must come after this darkening of the picture, or its plate and text would be
    // dimmed too.
    c.Vignette(0.45f);
    if (caption) Caption(c, it != Places().end() ? it->second.caption : name);
}

// Names are case-sensitive, and "Highlighting" is the one in mixed case. An unknown name returns
// false with the canvas untouched, so the caller can tell that nothing was drawn.
bool Overlay(Canvas& c, const std::string& name) {
    if (name == "BLACK") c.Rect(0, 0, W, H, C(0x000000));
    else if (name == "WHITE") c.Rect(0, 0, W, H, C(kMoon));
    else if (name == "RECALL") {
        // A faded memory: warm haze, soft edges, a little grain. Shown at half alpha.
        c.Gradient(0, 0, W, H, C(0xE8D9B8), C(0xD9C398));
        // Seeded with the fixed name, so the grain comes out the same each time.
        Rng r(name);
        for (int k = 0; k < 3000; ++k) c.Disk(r.Range(0, W), r.Range(0, H), r.Range(0.5f, 1.5f), C(0x8C7A5A, r.Range(0.1f, 0.4f)));
        c.Vignette(0.7f);
    } else if (name == "Highlighting") {
        // Dark all round, clear in the middle where the eye should go.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // Distance from (360, 560) measured in ellipse radii of 330 and 480, so d = 1 lies
                // on that ellipse.
                float dx = (x - 360) / 330.0f, dy = (y - 560) / 480.0f, d = std::sqrt(dx * dx + dy * dy);
                // Clear up to d = 0.55, about 181 px to either side, then darker until d = 1.05.
                // At (360, 1040) d is 1, so a = 0.9 and the blend is 0.765. The factor 0.85 below
                // leaves the picture faintly visible even at the corners.
                float a = std::clamp((d - 0.55f) / 0.5f, 0.0f, 1.0f);
                c.Blend(x, y, C(kNight), a * 0.85f);
            }
    } else {
        return false;
    }
    return true;
}

}  // namespace Scenes
