#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// An RGBA canvas with anti-aliased shapes, written as PNG. Colours are 0xRRGGBB plus alpha.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
    static Rgba Hex(uint32_t rgb, float alpha = 1);
    Rgba Lerp(const Rgba& o, float t) const;
};

class Canvas {
public:
    Canvas(int w, int h) : m_nW(w), m_nH(h), m_Pixels(static_cast<size_t>(w) * h) {}
    int Width() const { return m_nW; }
    int Height() const { return m_nH; }
    // Blends `c` with coverage `cov` (0..1) over the pixel.
    void Blend(int x, int y, const Rgba& c, float cov);
    // Rounded rectangle filling [x, x+w) x [y, y+h); `fill(ty)` colours by vertical position.
    void RoundRect(int x, int y, int w, int h, float radius, const Rgba& top, const Rgba& bottom);
    // Outline of a rounded rectangle, `thickness` px wide inside its edge.
    void RoundRectOutline(int x, int y, int w, int h, float radius, float thickness, const Rgba& c);
    void Disk(float cx, float cy, float r, const Rgba& c, float softness = 1);
    void Ring(float cx, float cy, float r, float thickness, const Rgba& c);
    // A ring whose alpha grows around the circle (a busy spinner).
    void SweepRing(float cx, float cy, float r, float thickness, const Rgba& c);
    void Crescent(float cx, float cy, float r, float cutOffsetX, float cutOffsetY, float cutR, const Rgba& c);
    void Rect(int x, int y, int w, int h, const Rgba& c);
    // Vertical gradient over [x, x+w) x [y, y+h).
    void Gradient(int x, int y, int w, int h, const Rgba& top, const Rgba& bottom);
    // Filled polygon (even-odd rule), edges anti-aliased by 4x4 supersampling.
    void Polygon(const std::vector<std::pair<float, float>>& points, const Rgba& c);
    // A segment with round caps, `width` px wide.
    void Line(float x0, float y0, float x1, float y1, float width, const Rgba& c);
    void Ellipse(float cx, float cy, float rx, float ry, const Rgba& c);
    // A soft round glow: alpha falls from `c.a` at the centre to 0 at radius `r`.
    void Glow(float cx, float cy, float r, const Rgba& c);
    // Darkens towards the corners by up to `strength` (0..1).
    void Vignette(float strength);
    // Draws UTF-8 text with the Hangul font, `px` high; `centre` centres it on x. Returns false
    // (and draws nothing) when no font is available.
    bool Text(int x, int y, const std::string& utf8, int px, const Rgba& c, bool centre = false);
    // Blends `src` over this canvas with its top-left corner at (x, y).
    void Draw(const Canvas& src, int x, int y);
    // A box-filtered copy `factor` times smaller on each side.
    Canvas Shrunk(int factor) const;
    bool SavePNG(const std::string& path) const;

private:
    int m_nW, m_nH;
    std::vector<Rgba> m_Pixels;  // straight (not premultiplied) alpha
};
