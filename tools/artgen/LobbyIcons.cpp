/*
 * Paints a strip of rooftops and a set of small icons from flat shapes on a Canvas. The functions
 * share no state, and each offsets its shapes by the (x, y) it is given. Later shapes cover
 * earlier ones, so the order of calls inside a function is part of the picture.
 */
#include "LobbyIcons.h"

#include "Palette.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Palette;

void Skyline(Canvas& c, int x, int y) {
    // The fixed name seeds the same sequence on each run; adding, dropping or reordering one rng
    // call reshapes the buildings after it.
    Rng rng("lobby-skyline");
    const Rgba far = Rgba::Hex(kDusk), near = Rgba::Hex(kInk), lamp = Rgba::Hex(kAmber, 0.85f);
    // A far row of low roofs, then the near buildings with their windows.
    for (int bx = 0; bx < 500;) {
        int w = rng.Int(30, 60), h = rng.Int(50, 90);
        // Only the drawn width is clipped; bx still moves on by the full w, which ends the loop
        // once it reaches 500.
        c.Rect(x + bx, y + 160 - h, std::min(w, 500 - bx), h, far);
        bx += w;
    }
    for (int bx = 0; bx < 500;) {
        int w = rng.Int(40, 84), h = rng.Int(36, 120);
        // Clipped before use here, since the gable and windows are laid out from w too: at bx =
        // 470 a width of 60 becomes 30.
        w = std::min(w, 500 - bx);
        c.Rect(x + bx, y + 160 - h, w, h, near);
        if (rng.Chance(0.35f)) c.Polygon({{x + bx + 0.0f, y + 160.0f - h}, {x + bx + w / 2.0f, y + 160.0f - h - 18}, {x + bx + float(w), y + 160.0f - h}}, near);
        // Stopping at 150 keeps a 9 px pane above the ground at 160. The test on wx leaves a
        // margin at the right wall: w = 40 gives columns at 8 and 24 only.
        for (int wy = 160 - h + 12; wy < 150; wy += 18)
            for (int wx = 8; wx + 8 < w; wx += 16)
                if (rng.Chance(0.12f)) c.Rect(x + bx + wx, y + wy, 7, 9, lamp);
        bx += w;
    }
}

void CaseFileIcon(Canvas& c, int x, int y) {
    const Rgba tab = Rgba::Hex(0xC98A2E), body = Rgba::Hex(kAmber), paper = Rgba::Hex(kMoon);
    c.RoundRect(x + 12, y + 22, 34, 16, 5, tab, tab);
    c.RoundRect(x + 22, y + 16, 54, 44, 4, paper, paper);
    // Painted over the tab and the paper, so the paper shows only from y + 16 to y + 30.
    c.RoundRect(x + 12, y + 30, 72, 50, 8, body, Rgba::Hex(0xD18E2C));
    c.Rect(x + 24, y + 50, 30, 4, Rgba::Hex(kNavy, 0.5f));
}

void MagnifierIcon(Canvas& c, int x, int y) {
    const Rgba rim = Rgba::Hex(kMoon);
    c.Disk(x + 40.0f, y + 40.0f, 22, Rgba::Hex(0x8FB3D9, 0.35f));
    c.Ring(x + 40.0f, y + 40.0f, 24, 7, rim);
    c.Line(x + 58.0f, y + 58.0f, x + 80.0f, y + 80.0f, 11, Rgba::Hex(kAmber));
}

void BookIcon(Canvas& c, int x, int y) {
    const Rgba page = Rgba::Hex(kMoon), edge = Rgba::Hex(kAmber);
    c.Polygon({{x + 48.0f, y + 30.0f}, {x + 12.0f, y + 20.0f}, {x + 12.0f, y + 74.0f}, {x + 48.0f, y + 84.0f}}, page);
    c.Polygon({{x + 48.0f, y + 30.0f}, {x + 84.0f, y + 20.0f}, {x + 84.0f, y + 74.0f}, {x + 48.0f, y + 84.0f}}, Rgba::Hex(0xDCD6C8));
    c.Line(x + 48.0f, y + 30.0f, x + 48.0f, y + 84.0f, 3, edge);
    for (int i = 0; i < 3; ++i) c.Line(x + 20.0f, y + 36.0f + i * 12, x + 40.0f, y + 41.0f + i * 12, 2, Rgba::Hex(kDusk));
}

void MegaphoneIcon(Canvas& c, int x, int y) {
    const Rgba body = Rgba::Hex(kMoon);
    c.Polygon({{x + 22.0f, y + 38.0f}, {x + 70.0f, y + 16.0f}, {x + 70.0f, y + 76.0f}, {x + 22.0f, y + 56.0f}}, body);
    c.RoundRect(x + 12, y + 36, 16, 22, 4, Rgba::Hex(kAmber), Rgba::Hex(kAmber));
    c.Line(x + 30.0f, y + 58.0f, x + 36.0f, y + 80.0f, 7, Rgba::Hex(kAmber));
    c.Line(x + 80.0f, y + 36.0f, x + 88.0f, y + 32.0f, 3, Rgba::Hex(kAmber));
    c.Line(x + 80.0f, y + 56.0f, x + 88.0f, y + 60.0f, 3, Rgba::Hex(kAmber));
}

void MedalIcon(Canvas& c, int x, int y) {
    c.Polygon({{x + 30.0f, y + 10.0f}, {x + 44.0f, y + 10.0f}, {x + 54.0f, y + 44.0f}, {x + 40.0f, y + 44.0f}}, Rgba::Hex(kBlood));
    c.Polygon({{x + 52.0f, y + 10.0f}, {x + 66.0f, y + 10.0f}, {x + 56.0f, y + 44.0f}, {x + 42.0f, y + 44.0f}}, Rgba::Hex(0x8E2C39));
    c.Disk(x + 48.0f, y + 60.0f, 24, Rgba::Hex(kAmber));
    c.Ring(x + 48.0f, y + 60.0f, 16, 3, Rgba::Hex(0xFFE2A8));
    std::vector<std::pair<float, float>> star;
    for (int i = 0; i < 10; ++i) {
        // Starts at -pi/2, which is up because y grows downwards, and steps by pi/5. Even points
        // lie 11 px out and odd ones 5 px, which makes five tips.
        float a = -1.5708f + i * 0.6283f, r = i % 2 ? 5.0f : 11.0f;
        star.push_back({x + 48 + r * std::cos(a), y + 60 + r * std::sin(a)});
    }
    c.Polygon(star, Rgba::Hex(0xFFF4D6));
}

void GiftIcon(Canvas& c, int x, int y) {
    const Rgba box = Rgba::Hex(kBlood), ribbon = Rgba::Hex(kAmber);
    c.RoundRect(x + 16, y + 40, 64, 44, 6, box, Rgba::Hex(0x8E2C39));
    c.RoundRect(x + 12, y + 30, 72, 16, 5, Rgba::Hex(0xC44D5B), box);
    c.Rect(x + 43, y + 30, 10, 54, ribbon);
    c.Ellipse(x + 38.0f, y + 24.0f, 11, 7, ribbon);
    c.Ellipse(x + 58.0f, y + 24.0f, 11, 7, ribbon);
}

void BagIcon(Canvas& c, int x, int y) {
    c.Ring(x + 48.0f, y + 34.0f, 15, 5, Rgba::Hex(kMoon));
    // Covers the lower half of the ring, so the upper half is left as the handle.
    c.RoundRect(x + 18, y + 34, 60, 50, 10, Rgba::Hex(kAmber), Rgba::Hex(0xD18E2C));
    c.Disk(x + 36.0f, y + 46.0f, 3.5f, Rgba::Hex(kNavy));
    c.Disk(x + 60.0f, y + 46.0f, 3.5f, Rgba::Hex(kNavy));
}

void GearIcon(Canvas& c, int x, int y) {
    const Rgba metal = Rgba::Hex(kMoon);
    std::vector<std::pair<float, float>> teeth;
    for (int i = 0; i < 32; ++i) {
        // Halving i keeps one radius for two points in a row, which gives flat teeth: points 0 and
        // 1 at 36, 2 and 3 at 27, and so on for eight teeth.
        float a = i * 6.28318f / 32, r = (i / 2) % 2 ? 27.0f : 36.0f;
        teeth.push_back({x + 48 + r * std::cos(a), y + 48 + r * std::sin(a)});
    }
    c.Polygon(teeth, metal);
    c.Disk(x + 48.0f, y + 48.0f, 11, Rgba::Hex(kInk));
}

void PlayIcon(Canvas& c, int x, int y) {
    c.Polygon({{x + 18.0f, y + 10.0f}, {x + 54.0f, y + 32.0f}, {x + 18.0f, y + 54.0f}}, Rgba::Hex(kNavy));
}

void NewBadge(Canvas& c, int x, int y) {
    c.Disk(x + 20.0f, y + 20.0f, 18, Rgba::Hex(kMoon));
    c.Disk(x + 20.0f, y + 20.0f, 14, Rgba::Hex(kBlood));
}
