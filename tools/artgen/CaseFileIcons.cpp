#include "CaseFileIcons.h"

#include "Palette.h"
#include "Portraits.h"

using namespace Palette;

namespace {
void Padlock(Canvas& c, float cx, float cy, float s, const Rgba& col) {
    c.Ring(cx, cy - 14 * s, 15 * s, 5 * s, col);
    c.RoundRect(static_cast<int>(cx - 22 * s), static_cast<int>(cy - 8 * s), static_cast<int>(44 * s), static_cast<int>(34 * s),
                6 * s, col, col);
    c.Disk(cx, cy + 6 * s, 4 * s, Rgba::Hex(kNavy));
}
}  // namespace

void CharacterBadge(Canvas& c, int x, int y, int code, bool enabled) {
    const int s = 120;
    Canvas badge(s, s);
    badge.RoundRect(0, 0, s, s, 18, Rgba::Hex(enabled ? kDusk : kInk), Rgba::Hex(enabled ? kInk : kNavy));
    if (enabled) badge.Glow(s / 2.0f, s / 2.0f, 58, Rgba::Hex(kAmber, 0.35f));
    Canvas face(s, s);
    Portraits::Face(face, code, 1, s / 2.0f, s / 2.0f + 6, 0.56f);
    badge.Draw(face, 0, 0);
    if (!enabled) badge.RoundRect(0, 0, s, s, 18, Rgba::Hex(kNavy, 0.55f), Rgba::Hex(kNavy, 0.55f));
    badge.RoundRectOutline(0, 0, s, s, 18, enabled ? 4.0f : 2.0f, enabled ? Rgba::Hex(kAmber) : Rgba::Hex(kMoon, 0.25f));
    c.Draw(badge, x, y);
}

void PhotoLock(Canvas& c, int x, int y) {
    c.RoundRect(x, y, 120, 120, 14, Rgba::Hex(kInk), Rgba::Hex(kNavy));
    c.RoundRectOutline(x, y, 120, 120, 14, 2, Rgba::Hex(kMoon, 0.25f));
    Padlock(c, x + 60.0f, y + 58.0f, 1.1f, Rgba::Hex(kMoon, 0.6f));
}

void FilmFrame(Canvas& c, int x, int y) { c.RoundRectOutline(x, y, 48, 48, 12, 5, Rgba::Hex(kAmber)); }

void FilmHoles(Canvas& c, int x, int y) {
    for (int i = 0; i < 20; ++i) c.RoundRect(x + 6 + i * 24, y + 2, 12, 10, 3, Rgba::Hex(kMoon, 0.55f), Rgba::Hex(kMoon, 0.45f));
}

void LockIcon(Canvas& c, int x, int y) { Padlock(c, x + 32.0f, y + 34.0f, 1.0f, Rgba::Hex(kMoon, 0.7f)); }

void BadEndingIcon(Canvas& c, int x, int y) {
    c.Disk(x + 32.0f, y + 32.0f, 26, Rgba::Hex(kBlood));
    c.Line(x + 21.0f, y + 21.0f, x + 43.0f, y + 43.0f, 6, Rgba::Hex(kMoon));
    c.Line(x + 43.0f, y + 21.0f, x + 21.0f, y + 43.0f, 6, Rgba::Hex(kMoon));
}
