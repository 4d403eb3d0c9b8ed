/*
 * Draws characters as layered flat shapes: a code picks the look (hair, colours, extra, shoulder
 * width) and a face number picks the expression. Positions are offsets from the face centre (x, y)
 * multiplied by s, so a figure scales as one piece. Layers go from back to front: hair behind,
 * neck and torso, skin, fringe, features, then whatever sits on the head. Head and Body both start
 * with the back hair and end in Face. A Face call with the same code, place and scale can then
 * repaint the expression on either, because its opaque skin covers the old features.
 */
#include "Portraits.h"

#include "Palette.h"

#include <cmath>

using namespace Palette;

namespace Portraits {
namespace {

enum class Hair { Long, Short, Bob, Cropped, Ponytail, Grey };
enum class Extra { None, Glasses, Headphones, Cap, Scarf, Badge };

struct Look {
    Hair hair;
    uint32_t hairColour;
    uint32_t outfit;
    uint32_t trim;
    Extra extra;
    // Scales only the sideways spread of the torso and the badge, not the head. At s = 1 a build
    // of 1.18 puts the shoulder points about 201 px from the centre line, against 170 for the
    // default, which applies where LookOf leaves the value out.
    float build = 1;  // width of the shoulders
};

// The heroine is 1 and 2 (the second in her coat); the others by their codes.
Look LookOf(int code) {
    switch (code) {
        case 1: return {Hair::Long, 0x1A1726, kInk, kMoon, Extra::None, 0.88f};
        case 2: return {Hair::Long, 0x1A1726, 0x4A3B35, kAmber, Extra::Scarf, 0.92f};
        case 3: return {Hair::Short, 0x22202E, kDusk, kAmber, Extra::Headphones};
        case 4: return {Hair::Cropped, 0x15151C, 0x24262F, kMoon, Extra::Badge, 1.1f};
        case 5: return {Hair::Bob, 0x2B1E22, kMoon, kAmber, Extra::Headphones, 0.88f};
        case 6: return {Hair::Grey, 0x8A8794, 0x3A2F2A, kAmber, Extra::Glasses, 1.18f};
        case 7: return {Hair::Ponytail, 0x3B2824, kAmber, kInk, Extra::None, 0.85f};
        case 9: return {Hair::Grey, 0xB9B5BE, 0x2F3A36, kMoon, Extra::Cap, 1.05f};
        case 13: return {Hair::Short, 0x5A4032, 0x3F4470, kMoon, Extra::Glasses};
        // Codes without a case, such as 8, get this plain look and are not treated as an error.
        default: return {Hair::Short, 0x22202E, kInk, kAmber, Extra::None};
    }
}

Rgba C(uint32_t rgb, float a = 1) { return Rgba::Hex(rgb, a); }

// Must be painted before the skin, which covers its middle and leaves a rim of hair. The default
// shape is 84 wide to each side against 72 for the skin, so 12 * s shows at each side.
void HairBack(Canvas& c, const Look& l, float x, float y, float s) {
    Rgba h = C(l.hairColour);
    switch (l.hair) {
        case Hair::Long:
            c.Ellipse(x, y - 5 * s, 92 * s, 105 * s, h);
            c.RoundRect(static_cast<int>(x - 92 * s), static_cast<int>(y), static_cast<int>(184 * s), static_cast<int>(170 * s), 40 * s, h, h);
            break;
        case Hair::Bob: c.Ellipse(x, y + 5 * s, 96 * s, 104 * s, h); break;
        case Hair::Ponytail:
            c.Ellipse(x, y - 8 * s, 86 * s, 100 * s, h);
            // The tail hangs on the right of the picture, outside the skin ellipse.
            c.Ellipse(x + 70 * s, y + 60 * s, 28 * s, 70 * s, h);
            break;
        default: c.Ellipse(x, y - 12 * s, 84 * s, 96 * s, h); break;
    }
}

void HairFront(Canvas& c, const Look& l, float x, float y, float s) {
    Rgba h = C(l.hairColour);
    // The crown lies 12 * s above the top of the skin, which ends at y - 88 * s, so no bare scalp
    // shows.
    float top = y - 100 * s;
    switch (l.hair) {
        case Hair::Long:
        case Hair::Bob:
            // Each outline runs from the left temple over the crown to the right temple, then back
            // across the forehead as the fringe. The lowest fringe point here is y - 40 * s, which
            // stays clear of the brows at about y - 24 * s.
            c.Polygon({{x - 84 * s, y - 10 * s}, {x - 70 * s, top + 20 * s}, {x, top - 4 * s}, {x + 70 * s, top + 20 * s},
                       {x + 84 * s, y - 10 * s}, {x + 40 * s, y - 58 * s}, {x - 10 * s, y - 40 * s}, {x - 40 * s, y - 62 * s}},
                      h);
            break;
        case Hair::Ponytail:
            c.Polygon({{x - 80 * s, y - 20 * s}, {x - 60 * s, top + 15 * s}, {x, top - 4 * s}, {x + 64 * s, top + 15 * s},
                       {x + 80 * s, y - 30 * s}, {x + 20 * s, y - 64 * s}, {x - 50 * s, y - 52 * s}},
                      h);
            break;
        case Hair::Cropped:
            c.Polygon({{x - 78 * s, y - 30 * s}, {x - 62 * s, top + 18 * s}, {x, top + 2 * s}, {x + 62 * s, top + 18 * s},
                       {x + 78 * s, y - 30 * s}, {x, y - 70 * s}},
                      h);
            break;
        case Hair::Grey:
        case Hair::Short:
            c.Polygon({{x - 80 * s, y - 14 * s}, {x - 68 * s, top + 16 * s}, {x - 10 * s, top}, {x + 66 * s, top + 14 * s},
                       {x + 80 * s, y - 20 * s}, {x + 56 * s, y - 56 * s}, {x + 10 * s, y - 66 * s}, {x - 50 * s, y - 50 * s}},
                      h);
            break;
    }
}

// Eyes, brows and mouth for one kFACE number.
void Features(Canvas& c, int face, float x, float y, float s, const Look& l) {
    Rgba ink = C(kShadow), white = C(kMoon), blush = C(0xE39A92, 0.45f);
    // The eyes sit 34 * s to each side of the centre line and a little below the face centre.
    float ex = 34 * s, ey = y + 6 * s;
    // Brow tilt (+ raised inner ends = worried), eye form, mouth form.
    enum Eye { Open, Closed, Wide, Half, Wink, Narrow };
    // Both enums are unscoped in the same function, so Open_ needs its underscore to differ from
    // the eye form Open.
    enum Mouth { Line, Smile, Grin, Frown, Open_, Wobble, Smirk, Small };
    struct Expr {
        float brow;
        Eye eye;
        Mouth mouth;
        bool blush;
        bool tears;
    };
    // The face number is the index, so the order of the rows matters and a new expression also
    // needs the array size and the range check below raised.
    static const Expr kExpr[21] = {
        {0, Open, Line, false, false},    {0, Open, Line, false, false},      // 0 (unused), 1 None
        {-2, Open, Smile, false, false},  {-4, Closed, Grin, false, false},   // 2 Smile, 3 Laugh
        {6, Wide, Wobble, false, false},  {-8, Narrow, Frown, false, false},  // 4 Flustered, 5 Annoy
        {-10, Narrow, Line, false, false}, {-6, Half, Smirk, false, false},   // 6 Tough, 7 Smirk
        {2, Half, Line, false, false},    {-2, Wink, Smile, false, false},    // 8 Unconcern, 9 GladEye
        {10, Wide, Open_, false, false},  {8, Closed, Frown, false, true},    // 10 Surprised, 11 Cry
        {0, Half, Small, false, false},   {-8, Open, Frown, false, false},    // 12 Compose, 13 Displeased
        {4, Open, Small, false, false},   {-2, Open, Smile, true, false},     // 14 Listening, 15 SmileBlush
        {-4, Closed, Grin, true, false},  {6, Wide, Wobble, true, false},     // 16 LaughBlush, 17 FlusterBlush
        {0, Half, Small, true, false},    {8, Wide, Small, true, true},       // 18 ComposeBlush, 19 Puppy
        {4, Closed, Smile, true, false},                                      // 20 Proposed
    };
    // Anything outside 1 to 20, including 0, falls back to the neutral row 1, so the index stays
    // inside the table.
    const Expr& e = kExpr[(face >= 1 && face <= 20) ? face : 1];
    for (int side = -1; side <= 1; side += 2) {
        float cx = x + side * ex;
        // Brows: the inner end moves by `brow`.
        c.Line(cx - side * 16 * s, ey - 30 * s - e.brow * s * 0.5f, cx + side * 16 * s, ey - 30 * s + e.brow * s * 0.2f, 5 * s, C(l.hairColour));
        // A wink is turned into one closed eye on the right of the picture and one open eye on the
        // left, so the switch below never meets Wink.
        Eye eye = e.eye == Wink && side > 0 ? Closed : e.eye == Wink ? Open : e.eye;
        switch (eye) {
            case Open: c.Ellipse(cx, ey, 10 * s, 13 * s, ink), c.Disk(cx + 3 * s, ey - 4 * s, 3 * s, white); break;
            case Wide:
                c.Ellipse(cx, ey, 14 * s, 17 * s, white), c.Disk(cx, ey, 8 * s, ink), c.Disk(cx + 3 * s, ey - 3 * s, 2.5f * s, white);
                break;
            case Closed: c.Line(cx - 12 * s, ey + 2 * s, cx, ey - 5 * s, 4 * s, ink), c.Line(cx, ey - 5 * s, cx + 12 * s, ey + 2 * s, 4 * s, ink); break;
            case Half: c.Ellipse(cx, ey + 3 * s, 11 * s, 7 * s, ink), c.Line(cx - 13 * s, ey - 3 * s, cx + 13 * s, ey - 3 * s, 4 * s, ink); break;
            case Narrow: c.Ellipse(cx, ey + 2 * s, 12 * s, 5 * s, ink); break;
            case Wink: break;
        }
        // Half transparent and shifted outwards from the eye, so it tints the cheek without hiding
        // the skin.
        if (e.blush) c.Ellipse(cx + side * 10 * s, ey + 26 * s, 18 * s, 9 * s, blush);
        if (e.tears) c.Ellipse(cx + side * 6 * s, ey + 26 * s, 5 * s, 12 * s, C(0xBFD3F0, 0.85f));
    }
    float my = y + 58 * s;
    Rgba lip = C(0x8C4A52);
    switch (e.mouth) {
        case Line: c.Line(x - 14 * s, my, x + 14 * s, my, 4 * s, lip); break;
        case Smile:
            c.Line(x - 18 * s, my - 4 * s, x, my + 5 * s, 4 * s, lip), c.Line(x, my + 5 * s, x + 18 * s, my - 4 * s, 4 * s, lip);
            break;
        case Grin:
            c.Polygon({{x - 22 * s, my - 6 * s}, {x + 22 * s, my - 6 * s}, {x + 12 * s, my + 12 * s}, {x - 12 * s, my + 12 * s}}, lip);
            // A strip of teeth along the top edge of the mouth, painted after it and narrower, so
            // the lip colour stays visible at both corners.
            c.Rect(static_cast<int>(x - 16 * s), static_cast<int>(my - 6 * s), static_cast<int>(32 * s), static_cast<int>(5 * s), white);
            break;
        case Frown:
            c.Line(x - 16 * s, my + 5 * s, x, my - 3 * s, 4 * s, lip), c.Line(x, my - 3 * s, x + 16 * s, my + 5 * s, 4 * s, lip);
            break;
        case Open_: c.Ellipse(x, my + 2 * s, 10 * s, 14 * s, lip); break;
        case Wobble:
            // Four joined strokes zigzag from x - 18 * s to x + 18 * s. Even strokes run from -2
            // to 4 and odd ones from 4 back to -2, so each starts where the one before it ended.
            for (int k = 0; k < 4; ++k)
                c.Line(x - 18 * s + k * 9 * s, my + (k % 2 ? 4 : -2) * s, x - 9 * s + k * 9 * s, my + (k % 2 ? -2 : 4) * s, 3.5f * s, lip);
            break;
        case Smirk: c.Line(x - 14 * s, my + 2 * s, x + 16 * s, my - 6 * s, 4 * s, lip); break;
        case Small: c.Ellipse(x, my, 6 * s, 4 * s, lip); break;
    }
}

// Called for two different layers: Body passes onHead = false before the face is painted, and Face
// passes true after the features. Each extra draws in just one of them. Scarf and Badge draw
// nothing here because Body handles them itself, so a Head alone shows no scarf, badge or
// headphones.
void Accessory(Canvas& c, const Look& l, float x, float y, float s, bool onHead) {
    switch (l.extra) {
        case Extra::Glasses:
            if (!onHead) return;
            for (int side = -1; side <= 1; side += 2) c.RoundRectOutline(static_cast<int>(x + side * 34 * s - 20 * s), static_cast<int>(y - 8 * s), static_cast<int>(40 * s), static_cast<int>(30 * s), 8 * s, 3.5f * s, C(kShadow));
            // Bridges the inner edges of the lenses, which lie at 34 - 20 = 14 from the centre
            // line.
            c.Line(x - 14 * s, y + 2 * s, x + 14 * s, y + 2 * s, 3 * s, C(kShadow));
            break;
        case Extra::Headphones:
            if (onHead) return;  // worn round the neck, under the chin
            // The top of the ring reaches up to about y + 60 * s, behind the chin, and is hidden
            // when Body paints the face afterwards.
            c.Ring(x, y + 118 * s, 58 * s, 9 * s, C(kNight));
            c.RoundRect(static_cast<int>(x - 78 * s), static_cast<int>(y + 110 * s), static_cast<int>(30 * s), static_cast<int>(46 * s), 10 * s, C(l.trim), C(l.trim));
            c.RoundRect(static_cast<int>(x + 48 * s), static_cast<int>(y + 110 * s), static_cast<int>(30 * s), static_cast<int>(46 * s), 10 * s, C(l.trim), C(l.trim));
            break;
        case Extra::Cap:
            if (!onHead) return;
            c.Polygon({{x - 86 * s, y - 48 * s}, {x - 70 * s, y - 108 * s}, {x + 70 * s, y - 108 * s}, {x + 86 * s, y - 48 * s}}, C(l.outfit));
            // The brim reaches 110 * s to the right but only 88 * s to the left, so the cap points
            // to the right of the picture.
            c.Polygon({{x - 88 * s, y - 50 * s}, {x + 110 * s, y - 50 * s}, {x + 96 * s, y - 36 * s}, {x - 88 * s, y - 40 * s}}, C(kNight));
            c.Disk(x, y - 80 * s, 9 * s, C(l.trim));
            break;
        default: break;
    }
}

}  // namespace

// Leaves out the back hair, which would cover a torso already painted. The fringe goes over the
// skin, the features over the fringe, and glasses or a cap over everything else.
void Face(Canvas& c, int code, int face, float x, float y, float s) {
    Look l = LookOf(code);
    c.Ellipse(x, y, 72 * s, 88 * s, C(kSkin));
    c.Ellipse(x, y + 70 * s, 40 * s, 16 * s, C(0xD9BBA6, 0.5f));  // chin shade
    HairFront(c, l, x, y, s);
    Features(c, face, x, y, s, l);
    Accessory(c, l, x, y, s, true);
}

// The back hair has to come first, or it would cover the face.
void Head(Canvas& c, int code, int face, float x, float y, float s) {
    HairBack(c, LookOf(code), x, y, s);
    Face(c, code, face, x, y, s);
}

void Body(Canvas& c, int code, float x, float y, float s) {
    Look l = LookOf(code);
    // The torso runs down to the bottom edge of the canvas whatever its height. The face must be
    // placed so that y + 190 * s lies above that edge, or the torso outline folds over itself.
    float shoulders = y + 150 * s, bottom = static_cast<float>(c.Height());
    HairBack(c, l, x, y, s);
    // Neck, then the torso as a trapezoid widening to the shoulders and down to the edge.
    c.RoundRect(static_cast<int>(x - 26 * s), static_cast<int>(y + 60 * s), static_cast<int>(52 * s), static_cast<int>(100 * s), 10 * s, C(0xD9BBA6), C(0xC9A996));
    const float b = l.build;
    c.Polygon({{x - 60 * s, shoulders - 20 * s}, {x + 60 * s, shoulders - 20 * s}, {x + 170 * b * s, shoulders + 40 * s},
               {x + 190 * b * s, bottom}, {x - 190 * b * s, bottom}, {x - 170 * b * s, shoulders + 40 * s}},
              C(l.outfit));
    // Collar and a trim line down the front.
    c.Polygon({{x - 60 * s, shoulders - 20 * s}, {x, shoulders + 60 * s}, {x + 60 * s, shoulders - 20 * s}, {x + 40 * s, shoulders - 20 * s},
               {x, shoulders + 30 * s}, {x - 40 * s, shoulders - 20 * s}},
              C(l.trim));
    // Starts 10 * s below the point of the collar, so the two don't touch.
    c.Line(x, shoulders + 70 * s, x, bottom, 4 * s, C(l.trim, 0.6f));
    // Shade on one side so the figure reads as lit from the moon side.
    c.Polygon({{x + 60 * s, shoulders - 20 * s}, {x + 170 * b * s, shoulders + 40 * s}, {x + 190 * b * s, bottom}, {x + 110 * b * s, bottom}}, C(kNight, 0.3f));
    if (l.extra == Extra::Scarf) {
        // Wraps over the collar and the base of the neck, so it has to follow both. The hanging
        // end below starts inside this band, which leaves no gap between them.
        c.RoundRect(static_cast<int>(x - 70 * s), static_cast<int>(shoulders - 30 * s), static_cast<int>(140 * s), static_cast<int>(44 * s), 20 * s, C(l.trim), C(0xC98A2E));
        c.RoundRect(static_cast<int>(x + 20 * s), static_cast<int>(shoulders), static_cast<int>(34 * s), static_cast<int>(120 * s), 12 * s, C(0xC98A2E), C(l.trim));
    }
    // The offset grows with build, so the badge keeps its relative place on the chest of a broad
    // or a slim figure.
    if (l.extra == Extra::Badge) c.Disk(x - 100 * b * s, shoulders + 110 * s, 14 * s, C(kAmber));
    // Comes after the torso, so the headphones lie on the clothes, and before the face, so the
    // chin overlaps them.
    Accessory(c, l, x, y, s, false);
    // The body always carries the neutral expression 1; another one is painted over it with Face.
    Face(c, code, 1, x, y, s);
}

}  // namespace Portraits
