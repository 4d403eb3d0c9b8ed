/*
 * Draws small still-life objects from Canvas shapes and picks which object fits a picture name.
 * KindFor turns a name into a kind string, and Draw compares that string with its branches and
 * paints the match around a centre point. Shapes are laid back to front, so within a branch a
 * later call covers an earlier one. Nothing is kept between calls, so the same arguments give the
 * same drawing commands.
 */
#include "Props.h"

#include "Palette.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

using namespace Palette;

namespace Props {
namespace {
Rgba C(uint32_t rgb, float a = 1) { return Rgba::Hex(rgb, a); }
// Rounds to the nearest pixel for the box calls. Position and size are rounded apart, so a far
// edge can land a pixel off: 10.4 plus a width of 20.4 gives 10 + 20 = 30, while 30.8 itself would
// round to 31.
int I(float v) { return static_cast<int>(std::lround(v)); }
// Order matters twice: KindFor returns the first entry found in a name, and its fallback uses the
// hash as an index here. Adding, removing or moving an entry can therefore change the object of
// names that match nothing.
const char* kKinds[] = {"tape", "reel", "logbook", "mark", "receipt", "photo", "letter", "mic", "key", "clover", "box", "moon", "flashlight", "tower"};
}  // namespace

std::string KindFor(const std::string& name) {
    std::string lower = name;
    // The unsigned char parameter keeps bytes above 127, as in UTF-8 Korean text, from reaching
    // tolower as negative values, which it does not allow.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    // A match anywhere in the name counts, and list order settles ties: "MOON_TOWER" gives "moon",
    // because that entry stands before "tower".
    for (const char* k : kKinds)
        if (lower.find(k) != std::string::npos) return k;
    // Catches looser names after the full kinds have had their chance, so "NOTEBOOK" becomes
    // "logbook".
    if (lower.find("book") != std::string::npos || lower.find("log") != std::string::npos) return "logbook";
    // The hash takes the name in its original case, so two spellings that differ in case may get
    // different objects here, though they match alike above.
    return kKinds[Hash(name) % (sizeof kKinds / sizeof *kKinds)];
}

// The comparison is exact and in lower case, so "TAPE" would draw the envelope. "letter" has no
// branch of its own and reaches the envelope through the final else.
void Draw(Canvas& c, const std::string& kind, float x, float y, float s) {
    float u = s / 100;  // drawing unit: the object spans about 100 units
    if (kind == "tape") {
        c.RoundRect(I(x - 50 * u), I(y - 32 * u), I(100 * u), I(64 * u), 6 * u, C(kDusk), C(kInk));
        c.RoundRect(I(x - 40 * u), I(y - 24 * u), I(80 * u), I(26 * u), 3 * u, C(kMoon), C(0xE2DCCD));
        c.Line(x - 34 * u, y - 14 * u, x + 20 * u, y - 14 * u, 2 * u, C(kInk, 0.7f));
        for (int side = -1; side <= 1; side += 2) {
            c.Disk(x + side * 22 * u, y + 14 * u, 10 * u, C(kNight));
            c.Ring(x + side * 22 * u, y + 14 * u, 7 * u, 2 * u, C(kMoon, 0.8f));
        }
        c.Polygon({{x - 24 * u, y + 32 * u}, {x + 24 * u, y + 32 * u}, {x + 18 * u, y + 24 * u}, {x - 18 * u, y + 24 * u}}, C(kNight));
    } else if (kind == "reel") {
        c.Disk(x, y, 48 * u, C(kDusk));
        c.Ring(x, y, 48 * u, 4 * u, C(kMoon, 0.6f));
        // Six holes 60 degrees apart. At 27 units from the centre with radius 11 they reach from
        // 16 to 38 units, clear of both the hub (8) and the rim (48).
        for (int k = 0; k < 6; ++k) {
            float a = k * 3.14159f / 3;
            c.Disk(x + std::cos(a) * 27 * u, y + std::sin(a) * 27 * u, 11 * u, C(kNight));
        }
        c.Disk(x, y, 8 * u, C(kAmber));
        c.Line(x + 40 * u, y + 26 * u, x + 56 * u, y + 50 * u, 5 * u, C(0x6B4E2E));
    } else if (kind == "logbook") {
        c.RoundRect(I(x - 40 * u), I(y - 50 * u), I(80 * u), I(100 * u), 4 * u, C(0x5A3A2C), C(0x3F2820));
        c.Rect(I(x - 40 * u), I(y - 50 * u), I(10 * u), I(100 * u), C(kNight, 0.5f));
        c.RoundRect(I(x - 18 * u), I(y - 30 * u), I(44 * u), I(18 * u), 2 * u, C(kMoon), C(kMoon));
        c.Line(x - 12 * u, y - 21 * u, x + 20 * u, y - 21 * u, 2 * u, C(kInk));
        // One L-shaped polygon gives the page edges along the right side and the bottom, 4 units
        // beyond the cover.
        c.Polygon({{x + 40 * u, y - 50 * u}, {x + 44 * u, y - 46 * u}, {x + 44 * u, y + 54 * u}, {x - 36 * u, y + 54 * u}, {x - 40 * u, y + 50 * u}, {x + 40 * u, y + 50 * u}}, C(0xE2DCCD));
    } else if (kind == "mark") {
        c.Ring(x, y, 44 * u, 4 * u, C(kBlood));
        c.Crescent(x, y, 34 * u, 16 * u, -10 * u, 30 * u, C(kBlood));
    } else if (kind == "receipt") {
        c.Polygon({{x - 28 * u, y - 50 * u}, {x + 30 * u, y - 48 * u}, {x + 26 * u, y + 50 * u}, {x - 30 * u, y + 46 * u}}, C(kMoon));
        for (int k = 0; k < 7; ++k) c.Line(x - 20 * u, y - 34 * u + k * 12 * u, x + (k % 3 ? 18 : 4) * u, y - 34 * u + k * 12 * u, 2.5f * u, C(kInk, 0.7f));
    } else if (kind == "photo") {
        c.Polygon({{x - 46 * u, y - 40 * u}, {x + 48 * u, y - 34 * u}, {x + 44 * u, y + 44 * u}, {x - 50 * u, y + 38 * u}}, C(kMoon));
        c.Polygon({{x - 38 * u, y - 30 * u}, {x + 40 * u, y - 26 * u}, {x + 37 * u, y + 24 * u}, {x - 41 * u, y + 20 * u}}, C(kInk));
        c.Disk(x - 8 * u, y - 8 * u, 9 * u, C(kSkin, 0.8f));
        c.Disk(x + 14 * u, y - 4 * u, 8 * u, C(kSkin, 0.8f));
        c.Rect(I(x - 20 * u), I(y + 4 * u), I(46 * u), I(18 * u), C(kDusk));
    } else if (kind == "mic") {
        c.RoundRect(I(x - 18 * u), I(y - 50 * u), I(36 * u), I(56 * u), 18 * u, C(0x8A8794), C(kDusk));
        for (int k = 0; k < 4; ++k) c.Line(x - 14 * u, y - 38 * u + k * 10 * u, x + 14 * u, y - 38 * u + k * 10 * u, 1.5f * u, C(kNight, 0.6f));
        c.Ring(x, y - 10 * u, 28 * u, 4 * u, C(kMoon, 0.5f));
        c.Line(x, y + 18 * u, x, y + 46 * u, 6 * u, C(kDusk));
        c.RoundRect(I(x - 26 * u), I(y + 44 * u), I(52 * u), I(8 * u), 4 * u, C(kDusk), C(kDusk));
    } else if (kind == "key") {
        c.Ring(x - 26 * u, y, 18 * u, 8 * u, C(kAmber));
        c.Line(x - 8 * u, y, x + 46 * u, y, 8 * u, C(kAmber));
        c.Line(x + 30 * u, y, x + 30 * u, y + 16 * u, 7 * u, C(kAmber));
        c.Line(x + 42 * u, y, x + 42 * u, y + 12 * u, 7 * u, C(kAmber));
    } else if (kind == "clover") {
        // The 0.785 offset turns the leaves 45 degrees onto the diagonals. Neighbouring centres
        // are about 28 units apart and each radius is 20, so the leaves overlap and leave no gap.
        // The shared lift of 6 units must match the amber centre below.
        for (int k = 0; k < 4; ++k) {
            float a = k * 3.14159f / 2 + 0.785f;
            c.Disk(x + std::cos(a) * 20 * u, y + std::sin(a) * 20 * u - 6 * u, 20 * u, C(0x6FA86B));
        }
        c.Line(x, y + 8 * u, x + 10 * u, y + 46 * u, 5 * u, C(0x4E7D4B));
        c.Disk(x, y - 6 * u, 6 * u, C(kAmber));
    } else if (kind == "box") {
        c.Polygon({{x - 44 * u, y - 20 * u}, {x + 44 * u, y - 20 * u}, {x + 44 * u, y + 44 * u}, {x - 44 * u, y + 44 * u}}, C(0x8C6A45));
        c.Polygon({{x - 50 * u, y - 34 * u}, {x + 50 * u, y - 34 * u}, {x + 44 * u, y - 20 * u}, {x - 44 * u, y - 20 * u}}, C(0xA07A4F));
        c.Rect(I(x - 8 * u), I(y - 34 * u), I(16 * u), I(78 * u), C(kAmber));
        c.Rect(I(x - 30 * u), I(y + 4 * u), I(28 * u), I(16 * u), C(kMoon));
    } else if (kind == "moon") {
        c.Glow(x, y, 56 * u, C(kMoon, 0.3f));
        c.Crescent(x, y, 40 * u, 18 * u, -10 * u, 34 * u, C(kMoon));
    } else if (kind == "flashlight") {
        // The beam goes first so that the lamp's head, drawn last, hides its narrow end.
        c.Polygon({{x - 10 * u, y - 6 * u}, {x + 60 * u, y - 46 * u}, {x + 60 * u, y + 46 * u}, {x - 10 * u, y + 6 * u}}, C(kMoon, 0.25f));
        c.RoundRect(I(x - 56 * u), I(y - 9 * u), I(50 * u), I(18 * u), 6 * u, C(kDusk), C(kInk));
        c.RoundRect(I(x - 12 * u), I(y - 13 * u), I(14 * u), I(26 * u), 4 * u, C(0x8A8794), C(kDusk));
    } else if (kind == "tower") {
        c.Line(x - 30 * u, y + 50 * u, x, y - 50 * u, 4 * u, C(kNight));
        c.Line(x + 30 * u, y + 50 * u, x, y - 50 * u, 4 * u, C(kNight));
        for (int k = 0; k < 5; ++k) {
            // Half the tower's width at this height, following the legs from 30 units at the foot
            // to 0 at the top: 30, 24, 18, 12, 6.
            float yy = y + 50 * u - k * 20 * u, half = 30 * u * (1 - k * 0.2f);
            c.Line(x - half, yy, x + half * 0.8f, yy - 20 * u, 2 * u, C(kNight));
            c.Line(x + half, yy, x - half * 0.8f, yy - 20 * u, 2 * u, C(kNight));
        }
        c.Glow(x, y - 52 * u, 14 * u, C(kBlood, 0.9f));
    } else {
        c.Polygon({{x - 50 * u, y - 32 * u}, {x + 50 * u, y - 32 * u}, {x + 50 * u, y + 32 * u}, {x - 50 * u, y + 32 * u}}, C(kMoon));
        c.Polygon({{x - 50 * u, y - 32 * u}, {x, y + 6 * u}, {x + 50 * u, y - 32 * u}}, C(0xE2DCCD));
        c.Disk(x, y + 4 * u, 9 * u, C(kAmber));
    }
}

}  // namespace Props
