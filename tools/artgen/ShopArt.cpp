/*
 * Draws the shop's pictures from an entry's code alone: codes that begin with 33 go to the wide
 * banner, the rest to the square icon, and both return a canvas of their own. The struck-out
 * screen is shared between the icon and the mail cell, so a change to it shows in both places.
 */
#include "ShopArt.h"

#include "Palette.h"
#include "Props.h"

#include <map>

using namespace Palette;

namespace {
Rgba C(uint32_t rgb, float a = 1) { return Rgba::Hex(rgb, a); }

// The remove-ads item: a screen with a play sign, struck through; `s` scales the 160 px icon.
void NoAds(Canvas& c, float cx, float cy, float s = 1) {
    c.RoundRect(int(cx - 46 * s), int(cy - 32 * s), int(92 * s), int(64 * s), 10 * s, C(kMoon), C(0xC9C4D9));
    c.Polygon({{cx - 12 * s, cy - 16 * s}, {cx - 12 * s, cy + 16 * s}, {cx + 16 * s, cy}}, C(kInk));
    c.Ring(cx, cy, 56 * s, 8 * s, C(kBlood));
    // The stroke ends 39 units out on both axes, about 55 from the centre (39 * 1.414), so its
    // tips meet the ring of radius 56.
    c.Line(cx - 39 * s, cy - 39 * s, cx + 39 * s, cy + 39 * s, 8 * s, C(kBlood));
}

// A follow entry: the page's first letter on a round badge.
void Badge(Canvas& c, float cx, float cy, const std::string& letter, uint32_t colour) {
    c.Disk(cx, cy, 54, C(colour));
    c.Text(int(cx), int(cy - 36), letter, 64, C(kMoon), true);
}

Canvas Icon(const std::string& name) {
    Canvas c(160, 160);
    c.RoundRect(0, 0, 160, 160, 28, C(kDusk), C(kInk));
    // Exact codes are tested before the 32 prefix, or 3208 and 3209 would become keys. An unlisted
    // code such as 3105 ends as a clover.
    if (name == "3103") NoAds(c, 80, 80);
    else if (name == "3208") Badge(c, 80, 80, "t", 0x4A90C8);
    else if (name == "3209") Badge(c, 80, 80, "f", 0x4A62A8);
    else Props::Draw(c, name == "3104" || name.rfind("32", 0) == 0 ? "key" : "clover", 80, 80, 110);
    c.RoundRectOutline(0, 0, 160, 160, 28, 3, C(kAmber, 0.8f));
    return c;
}

Canvas Banner(const std::string& name) {
    static const std::map<std::string, std::string> titles = {{"3301", "초보 탐정 패키지"}, {"3302", "새벽 특별 패키지"}};
    // No price in the picture: the store says it, on the slot's button in the lower right corner.
    auto title = titles.find(name);
    // A 33 code without a title, such as 3305, gets the general title and the ordinary contents.
    bool special = name == "3302";
    Canvas c(600, 220);
    c.RoundRect(0, 0, 600, 220, 26, C(special ? 0x4A2E5C : kDusk), C(kNavy));
    Rng r(name);
    for (int k = 0; k < 40; ++k) c.Disk(r.Range(0, 600), r.Range(0, 220), r.Range(0.6f, 1.6f), C(kMoon, 0.5f));
    c.Glow(120, 110, 110, C(kAmber, 0.35f));
    Props::Draw(c, "box", 120, 112, 150);
    c.Text(230, 44, title != titles.end() ? title->second : "패키지", 36, C(kMoon));
    c.Text(230, 90, special ? "클로버 150 · 열쇠 15 · 광고 제거" : "클로버 50 · 열쇠 5", 24, C(kMoon, 0.8f));
    c.RoundRect(230, 166, 110, 36, 18, C(0xF0B75A), C(kAmber));
    c.Text(285, 170, special ? "한정" : "추천", 22, C(kNavy), true);
    c.RoundRectOutline(0, 0, 600, 220, 26, 3, C(kAmber, 0.8f));
    return c;
}
}  // namespace

// At 0.72 the ring's radius is about 40, inside the 48 from the cell's centre to its edge.
void ShopArt::NoAdsIcon(Canvas& c, int x, int y) { NoAds(c, x + 48.0f, y + 48.0f, 0.72f); }

Canvas ShopArt::Entry(const std::string& name) { return name.rfind("33", 0) == 0 ? Banner(name) : Icon(name); }
