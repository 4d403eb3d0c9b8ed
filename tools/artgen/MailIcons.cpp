/*
 * Draws three icons from lines, disks, rings and rounded rectangles on a Canvas, with no shared
 * state. Straight strokes go through the local Line, which blends pixel by pixel according to the
 * distance from the segment. Shapes painted later cover earlier ones.
 */
#include "MailIcons.h"

#include <algorithm>
#include <cmath>
#include <utility>

// A line of `width` px from (ax, ay) to (bx, by), anti-aliased by distance.
static void Line(Canvas& c, float ax, float ay, float bx, float by, float width, const Rgba& col) {
    int x0 = int(std::min(ax, bx) - width), x1 = int(std::max(ax, bx) + width);
    int y0 = int(std::min(ay, by) - width), y1 = int(std::max(ay, by) + width);
    float dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    for (int py = y0; py <= y1; ++py)
        for (int px = x0; px <= x1; ++px) {
            // t is how far along the segment the point nearest to this pixel's centre lies.
            // Clamping it rounds the ends, and the len2 test avoids a division by zero, so a line
            // of no length becomes a dot.
            float t = len2 > 0 ? std::clamp(((px + 0.5f - ax) * dx + (py + 0.5f - ay) * dy) / len2, 0.0f, 1.0f) : 0;
            float ex = ax + t * dx - (px + 0.5f), ey = ay + t * dy - (py + 0.5f);
            // For width 4 the cover is full up to 1.5 px from the line, half at 2 px and zero from
            // 2.5 px.
            float cov = std::clamp(width / 2 + 0.5f - std::sqrt(ex * ex + ey * ey), 0.0f, 1.0f);
            if (cov > 0) c.Blend(px, py, col, cov);
        }
}

void Letter(Canvas& c, int x, int y, bool opened) {
    y -= 10;  // the envelope sits in the middle of its cell, its open flap above it
    Rgba paper = Rgba::Hex(opened ? 0xC9C4D9 : 0xF4F1EA), edge = Rgba::Hex(opened ? 0x6E6A8A : 0xE9A23B);
    if (opened) {  // the flap stands open above the envelope
        Line(c, x + 12.0f, y + 38.0f, x + 48.0f, y + 14.0f, 4, edge);
        Line(c, x + 48.0f, y + 14.0f, x + 84.0f, y + 38.0f, 4, edge);
    }
    c.RoundRect(x + 10, y + 36, 76, 52, 8, paper, paper);
    c.RoundRectOutline(x + 10, y + 36, 76, 52, 8, 3, edge);
    if (opened) {
        Line(c, x + 14.0f, y + 84.0f, x + 40.0f, y + 62.0f, 3, edge);
        Line(c, x + 82.0f, y + 84.0f, x + 56.0f, y + 62.0f, 3, edge);
    } else {
        Line(c, x + 14.0f, y + 40.0f, x + 48.0f, y + 66.0f, 3, edge);
        Line(c, x + 48.0f, y + 66.0f, x + 82.0f, y + 40.0f, 3, edge);
        // Drawn last to cover the point where the two folds meet.
        c.Disk(x + 48.0f, y + 64.0f, 8, Rgba::Hex(0xB23A48));
    }
}

void Key(Canvas& c, int x, int y) {
    Rgba gold = Rgba::Hex(0xE9A23B);
    c.Ring(x + 30.0f, y + 48.0f, 18, 8, gold);
    Line(c, x + 48.0f, y + 48.0f, x + 86.0f, y + 48.0f, 9, gold);
    Line(c, x + 76.0f, y + 48.0f, x + 76.0f, y + 64.0f, 8, gold);
    Line(c, x + 64.0f, y + 48.0f, x + 64.0f, y + 60.0f, 8, gold);
}

void Clover(Canvas& c, int x, int y) {
    Rgba leaf = Rgba::Hex(0x5FBF7A), dark = Rgba::Hex(0x2F7A4A);
    Line(c, x + 48.0f, y + 50.0f, x + 60.0f, y + 88.0f, 6, dark);
    for (auto [ox, oy] : {std::pair{-16, -14}, {16, -14}, {-16, 14}, {16, 14}}) c.Disk(x + 48.0f + ox, y + 44.0f + oy, 16, leaf);
    // The leaf edges stop about 5 px from the middle, so this 6 px disk reaches them and hides the
    // top of the stem.
    c.Disk(x + 48.0f, y + 44.0f, 6, dark);
}
