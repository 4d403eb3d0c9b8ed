/*
 * Draws the case file's small pictures from Canvas shapes and Palette colours, placed by the
 * cell's top-left corner. Both lock pictures share Padlock, which scales one design around a
 * centre. CharacterBadge builds its layers on a canvas of its own and blends the finished badge
 * in; the others draw straight onto the target.
 */
#include "CaseFileIcons.h"

#include "Palette.h"
#include "Portraits.h"

using namespace Palette;

namespace {
void Padlock(Canvas& c, float cx, float cy, float s, const Rgba& col) {
    // The ring reaches down to cy + s, past the body's top at cy - 8 * s, so the two parts join.
    c.Ring(cx, cy - 14 * s, 15 * s, 5 * s, col);
    c.RoundRect(static_cast<int>(cx - 22 * s), static_cast<int>(cy - 8 * s), static_cast<int>(44 * s), static_cast<int>(34 * s),
                6 * s, col, col);
    c.Disk(cx, cy + 6 * s, 4 * s, Rgba::Hex(kNavy));
}
}  // namespace

void CharacterBadge(Canvas& c, int x, int y, int code, bool enabled) {
    const int s = 100;
    Canvas badge(s, s);
    badge.RoundRect(0, 0, s, s, 16, Rgba::Hex(enabled ? kDusk : kInk), Rgba::Hex(enabled ? kInk : kNavy));
    if (enabled) badge.Glow(s / 2.0f, s / 2.0f, 48, Rgba::Hex(kAmber, 0.35f));
    Canvas face(s, s);
    Portraits::Head(face, code, 1, s / 2.0f, s / 2.0f + 5, 0.47f);
    badge.Draw(face, 0, 0);
    // The veil dims face and background together; the outline comes after it and keeps its own
    // strength.
    if (!enabled) badge.RoundRect(0, 0, s, s, 16, Rgba::Hex(kNavy, 0.55f), Rgba::Hex(kNavy, 0.55f));
    badge.RoundRectOutline(0, 0, s, s, 16, enabled ? 4.0f : 2.0f, enabled ? Rgba::Hex(kAmber) : Rgba::Hex(kMoon, 0.25f));
    c.Draw(badge, x, y);
}

void PhotoLock(Canvas& c, int x, int y) {
    c.RoundRect(x, y, 100, 100, 14, Rgba::Hex(kInk), Rgba::Hex(kNavy));
    c.RoundRectOutline(x, y, 100, 100, 14, 2, Rgba::Hex(kMoon, 0.25f));
    Padlock(c, x + 50.0f, y + 50.0f, 1.0f, Rgba::Hex(kMoon, 0.6f));
}

void FilmFrame(Canvas& c, int x, int y) { c.RoundRectOutline(x, y, 48, 48, 12, 5, Rgba::Hex(kAmber)); }

void FilmHoles(Canvas& c, int x, int y) {
    // Thirteen holes 24 apart: the first starts at x + 6 and the last ends at x + 306, inside the
    // 320 px cell.
    for (int i = 0; i < 13; ++i) c.RoundRect(x + 6 + i * 24, y + 2, 12, 10, 3, Rgba::Hex(kMoon, 0.55f), Rgba::Hex(kMoon, 0.45f));
}

void LockIcon(Canvas& c, int x, int y) { Padlock(c, x + 28.0f, y + 30.0f, 0.88f, Rgba::Hex(kMoon, 0.7f)); }

void BadEndingIcon(Canvas& c, int x, int y) {
    c.Disk(x + 28.0f, y + 28.0f, 23, Rgba::Hex(kBlood));
    c.Line(x + 18.0f, y + 18.0f, x + 38.0f, y + 38.0f, 5, Rgba::Hex(kMoon));
    c.Line(x + 38.0f, y + 18.0f, x + 18.0f, y + 38.0f, 5, Rgba::Hex(kMoon));
}
