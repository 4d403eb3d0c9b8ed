/*
 * Draws a switch in layers, each over the last: the pill-shaped track, a soft shadow, then the
 * knob.
 */
#include "ConfigIcons.h"

#include "Palette.h"

using namespace Palette;

void Switch(Canvas& c, int x, int y, bool on) {
    const int w = 112, h = 56;
    if (on) {
        c.RoundRect(x, y, w, h, h / 2.0f, Rgba::Hex(0xF0B75A), Rgba::Hex(kAmber));
    } else {
        c.RoundRect(x, y, w, h, h / 2.0f, Rgba::Hex(kDusk), Rgba::Hex(kInk));
        c.RoundRectOutline(x, y, w, h, h / 2.0f, 2, Rgba::Hex(kMoon, 0.35f));
    }
    // The knob sits half the height from its end: x + 84 when on, x + 28 when off.
    float cx = on ? x + w - h / 2.0f : x + h / 2.0f, cy = y + h / 2.0f;
    c.Disk(cx, cy + 2, 22, Rgba::Hex(kShadow, 0.35f), 3);
    c.Disk(cx, cy, 21, Rgba::Hex(on ? kMoon : 0xB8B4C8));
}
