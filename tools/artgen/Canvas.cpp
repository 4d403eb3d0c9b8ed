/*
 * Paints shapes, text and other canvases into an array of float RGBA pixels and writes the result
 * as a PNG. Most shapes work alike: they walk a bounding box, turn the distance from each pixel
 * centre to the edge into a coverage between 0 and 1, and pass it to Blend, which clips to the
 * canvas and mixes the colour in. Vignette and Shrunk work on the pixels directly. Each call
 * paints over what is there, so call order is layer order. Text opens its fonts on first use and
 * keeps them until the program ends.
 */
#include "Canvas.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

Rgba Rgba::Hex(uint32_t rgb, float alpha) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}

// Alpha is mixed along with the colour, and `t` is not clamped, so callers keep it within 0 to 1.
Rgba Rgba::Lerp(const Rgba& o, float t) const { return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t}; }

void Canvas::Blend(int x, int y, const Rgba& c, float cov) {
    // Pixels off the canvas are dropped here, so shapes may hang over its edges without clipping
    // first.
    if (x < 0 || y < 0 || x >= m_nW || y >= m_nH || cov <= 0) return;
    Rgba& d = m_Pixels[static_cast<size_t>(y) * m_nW + x];
    float sa = c.a * std::min(1.0f, cov);
    // Source-over for straight alpha: each colour is weighted by its alpha, then divided by the
    // combined alpha. White at 0.5 over opaque black gives alpha 1 and grey 0.5; over a clear
    // pixel it stays pure white with alpha 0.5.
    float oa = sa + d.a * (1 - sa);
    // Both layers are fully clear here, and the division below would be by zero.
    if (oa <= 0) return;
    d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
    d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
    d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
    d.a = oa;
}

namespace {
// Signed distance from a pixel centre to a rounded rectangle (negative inside).
float RoundRectDistance(float px, float py, float x, float y, float w, float h, float r) {
    float cx = x + w * 0.5f, cy = y + h * 0.5f;
    // Folds the point into one quadrant and measures from the rectangle shrunk by r. For a 100 x
    // 100 box with r = 16, the corner pixel centre (0.5, 0.5) gives qx = qy = 49.5 - 34 = 15.5, so
    // the distance is 21.9 - 16 = 5.9, well outside the rounded corner.
    float qx = std::fabs(px - cx) - (w * 0.5f - r);
    float qy = std::fabs(py - cy) - (h * 0.5f - r);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}
// Makes an edge one pixel wide: d = -0.5 is full, 0 is half and 0.5 is empty.
float Coverage(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }
}  // namespace

void Canvas::RoundRect(int x, int y, int w, int h, float radius, const Rgba& top, const Rgba& bottom) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            float d = RoundRectDistance(i + 0.5f, j + 0.5f, static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h), radius);
            // Dividing by h - 1 makes the last row exactly `bottom`; a single row takes `top` and
            // avoids dividing by zero.
            float t = h > 1 ? static_cast<float>(j - y) / static_cast<float>(h - 1) : 0;
            Blend(i, j, top.Lerp(bottom, t), Coverage(d));
        }
}

void Canvas::RoundRectOutline(int x, int y, int w, int h, float radius, float thickness, const Rgba& c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            float d = RoundRectDistance(i + 0.5f, j + 0.5f, static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h), radius);
            // The second term cuts away what lies deeper than `thickness`. At thickness 4, d = -2
            // gives full coverage in both terms, while d = -6 gives Coverage(2) = 0.
            float cov = std::min(Coverage(d), Coverage(-d - thickness));
            Blend(i, j, c, cov);
        }
}

void Canvas::Disk(float cx, float cy, float r, const Rgba& c, float softness) {
    for (int j = static_cast<int>(cy - r - 2); j <= static_cast<int>(cy + r + 2); ++j)
        for (int i = static_cast<int>(cx - r - 2); i <= static_cast<int>(cx + r + 2); ++i) {
            float d = std::hypot(i + 0.5f - cx, j + 0.5f - cy) - r;
            // `softness` is the width of the fade in pixels and must be above 0. At 3 the disk is
            // full 1.5 px inside its edge and gone 1.5 px outside. The loops reach about 2 px past
            // the radius, so a fade much wider than 4 would be cut off.
            Blend(i, j, c, std::clamp(0.5f - d / softness, 0.0f, 1.0f));
        }
}

void Canvas::Ring(float cx, float cy, float r, float t, const Rgba& c) {
    for (int j = static_cast<int>(cy - r - 2); j <= static_cast<int>(cy + r + 2); ++j)
        for (int i = static_cast<int>(cx - r - 2); i <= static_cast<int>(cx + r + 2); ++i) {
            float d = std::hypot(i + 0.5f - cx, j + 0.5f - cy);
            // r is the outer radius; the band reaches inwards to r - t.
            Blend(i, j, c, std::min(Coverage(d - r), Coverage(r - t - d)));
        }
}

void Canvas::SweepRing(float cx, float cy, float r, float t, const Rgba& c) {
    const float pi = 3.14159265f;
    for (int j = static_cast<int>(cy - r - 2); j <= static_cast<int>(cy + r + 2); ++j)
        for (int i = static_cast<int>(cx - r - 2); i <= static_cast<int>(cx + r + 2); ++i) {
            float dx = i + 0.5f - cx, dy = j + 0.5f - cy;
            float d = std::hypot(dx, dy);
            // Starts at 0 on the left and grows clockwise on screen, since y points down: top
            // 0.25, right 0.5, bottom 0.75. Alpha at the top is thus 0.1 + 0.9 * 0.25 = 0.325 of
            // the full value, with a sharp step back at the left.
            float angle = (std::atan2(dy, dx) + pi) / (2 * pi);  // 0..1 around
            Rgba k = c;
            k.a *= 0.1f + 0.9f * angle;
            Blend(i, j, k, std::min(Coverage(d - r), Coverage(r - t - d)));
        }
}

void Canvas::Crescent(float cx, float cy, float r, float ox, float oy, float cr, const Rgba& c) {
    for (int j = static_cast<int>(cy - r - 2); j <= static_cast<int>(cy + r + 2); ++j)
        for (int i = static_cast<int>(cx - r - 2); i <= static_cast<int>(cx + r + 2); ++i) {
            float d1 = std::hypot(i + 0.5f - cx, j + 0.5f - cy) - r;
            // The sign is reversed, so this is positive inside the cutting circle and coverage
            // there falls to 0. What remains is the part of the first circle outside the second.
            float d2 = cr - std::hypot(i + 0.5f - (cx + ox), j + 0.5f - (cy + oy));
            Blend(i, j, c, std::min(Coverage(d1), Coverage(d2)));
        }
}

void Canvas::Rect(int x, int y, int w, int h, const Rgba& c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) Blend(i, j, c, 1);
}

void Canvas::Gradient(int x, int y, int w, int h, const Rgba& top, const Rgba& bottom) {
    for (int j = y; j < y + h; ++j) {
        Rgba c = top.Lerp(bottom, h > 1 ? static_cast<float>(j - y) / static_cast<float>(h - 1) : 0);
        for (int i = x; i < x + w; ++i) Blend(i, j, c, 1);
    }
}

void Canvas::Polygon(const std::vector<std::pair<float, float>>& pts, const Rgba& c) {
    if (pts.size() < 3) return;
    float x0 = pts[0].first, x1 = x0, y0 = pts[0].second, y1 = y0;
    for (const auto& [px, py] : pts) x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
    // The bounds are clipped to the canvas before `cover` is sized, because `cover` is indexed
    // from jx0. A shape wholly off the canvas leaves empty loops.
    int jx0 = std::max(0, static_cast<int>(std::floor(x0))), jx1 = std::min(m_nW - 1, static_cast<int>(std::ceil(x1)));
    int jy0 = std::max(0, static_cast<int>(std::floor(y0))), jy1 = std::min(m_nH - 1, static_cast<int>(std::ceil(y1)));
    std::vector<float> xs;
    std::vector<float> cover(static_cast<size_t>(std::max(0, jx1 - jx0 + 1)));
    for (int j = jy0; j <= jy1; ++j) {
        std::fill(cover.begin(), cover.end(), 0.0f);
        for (int sub = 0; sub < 4; ++sub) {
            // Row 10 is sampled at y = 10.125, 10.375, 10.625 and 10.875.
            float sy = j + (sub + 0.5f) / 4;
            xs.clear();
            for (size_t k = 0; k < pts.size(); ++k) {
                auto [ax, ay] = pts[k];
                auto [bx, by] = pts[(k + 1) % pts.size()];
                // An edge counts when its ends lie on different sides of the sample line. Using <=
                // for both ends counts a shared corner consistently, so crossings come in pairs,
                // and it skips level edges, for which by - ay would be zero.
                if ((ay <= sy) != (by <= sy)) xs.push_back(ax + (sy - ay) / (by - ay) * (bx - ax));
            }
            // Once sorted, crossings 0-1, 2-3 and so on bound the inside spans, which is the
            // even-odd rule.
            std::sort(xs.begin(), xs.end());
            for (size_t k = 0; k + 1 < xs.size(); k += 2)
                for (int i = jx0; i <= jx1; ++i) {
                    // Four samples across the pixel.
                    for (int sx = 0; sx < 4; ++sx) {
                        float px = i + (sx + 0.5f) / 4;
                        // Sixteen hits add up to a coverage of 1. They are gathered for the whole
                        // row and blended once per pixel, since blending partial hits one by one
                        // would not add up to full cover.
                        if (px >= xs[k] && px < xs[k + 1]) cover[static_cast<size_t>(i - jx0)] += 1.0f / 16;
                    }
                }
        }
        for (int i = jx0; i <= jx1; ++i) Blend(i, j, c, cover[static_cast<size_t>(i - jx0)]);
    }
}

void Canvas::Line(float x0, float y0, float x1, float y1, float width, const Rgba& c) {
    float r = width / 2, dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    int ja = static_cast<int>(std::min(y0, y1) - r - 2), jb = static_cast<int>(std::max(y0, y1) + r + 2);
    int ia = static_cast<int>(std::min(x0, x1) - r - 2), ib = static_cast<int>(std::max(x0, x1) + r + 2);
    for (int j = std::max(0, ja); j <= std::min(m_nH - 1, jb); ++j)
        for (int i = std::max(0, ia); i <= std::min(m_nW - 1, ib); ++i) {
            float px = i + 0.5f - x0, py = j + 0.5f - y0;
            // The nearest point on the segment, as a fraction of its length. Clamping it gives the
            // round caps, and a segment of no length becomes a dot `width` px across.
            float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0;
            Blend(i, j, c, Coverage(std::hypot(px - t * dx, py - t * dy) - r));
        }
}

void Canvas::Ellipse(float cx, float cy, float rx, float ry, const Rgba& c) {
    for (int j = std::max(0, static_cast<int>(cy - ry - 2)); j <= std::min(m_nH - 1, static_cast<int>(cy + ry + 2)); ++j)
        for (int i = std::max(0, static_cast<int>(cx - rx - 2)); i <= std::min(m_nW - 1, static_cast<int>(cx + rx + 2)); ++i) {
            float nx = (i + 0.5f - cx) / rx, ny = (j + 0.5f - cy) / ry;
            // n is 1 on the outline in any direction: with rx = 20 and ry = 10, both 20 px to the
            // right and 10 px down give 1.
            float n = std::hypot(nx, ny);
            // Distance in pixels, near enough for edges that are not too flat.
            Blend(i, j, c, Coverage((n - 1) * std::min(rx, ry)));
        }
}

void Canvas::Glow(float cx, float cy, float r, const Rgba& c) {
    for (int j = std::max(0, static_cast<int>(cy - r)); j <= std::min(m_nH - 1, static_cast<int>(cy + r)); ++j)
        for (int i = std::max(0, static_cast<int>(cx - r)); i <= std::min(m_nW - 1, static_cast<int>(cx + r)); ++i) {
            float t = 1 - std::hypot(i + 0.5f - cx, j + 0.5f - cy) / r;
            // Squaring makes the glow fade quickly: half way out, t = 0.5 leaves a quarter of the
            // alpha.
            if (t > 0) Blend(i, j, c, t * t);
        }
}

void Canvas::Vignette(float strength) {
    float cx = m_nW / 2.0f, cy = m_nH / 2.0f, rmax = std::hypot(cx, cy);
    for (int j = 0; j < m_nH; ++j)
        for (int i = 0; i < m_nW; ++i) {
            float t = std::hypot(i - cx, j - cy) / rmax;
            Rgba& d = m_Pixels[static_cast<size_t>(j) * m_nW + i];
            // t is 1 at the corners and the fall is quadratic: with strength 0.5 a corner keeps
            // 0.5 of its colour, a point half way there 0.875. Alpha is left alone.
            float k = 1 - strength * t * t;
            d.r *= k, d.g *= k, d.b *= k;
        }
}

namespace {
const char* kFontPath = "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf";
const char* kFallbackFontPath = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";

// One font per size, kept for the life of the tool and closed at its end.
struct Fonts {
    std::map<int, TTF_Font*> bySize;
    ~Fonts() {
        // Fonts must be closed while SDL_ttf is still running, so TTF_Quit comes after this loop.
        for (auto& [px, font] : bySize)
            if (font) TTF_CloseFont(font);
        if (TTF_WasInit()) TTF_Quit();
    }
};

TTF_Font* FontOf(int px) {
    static Fonts fonts;
    if (auto it = fonts.bySize.find(px); it != fonts.bySize.end()) return it->second;
    // Failures are stored as null too, so a size that could not be opened is not tried again.
    if (!TTF_WasInit() && TTF_Init() != 0) return fonts.bySize[px] = nullptr;
    TTF_Font* f = TTF_OpenFont(kFontPath, px);
    if (!f) f = TTF_OpenFont(kFallbackFontPath, px);
    return fonts.bySize[px] = f;
}
}  // namespace

bool Canvas::Text(int x, int y, const std::string& utf8, int px, const Rgba& c, bool centre) {
    TTF_Font* font = FontOf(px);
    if (!font || utf8.empty()) return false;
    // Rendered in white because just the alpha is used below, as coverage for `c`.
    SDL_Surface* raw = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!raw) return false;
    // RGBA32 fixes the byte order as R, G, B, A on any platform, which puts alpha at byte 3 of
    // each pixel.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return false;
    int left = centre ? x - s->w / 2 : x;
    auto* px8 = static_cast<const uint8_t*>(s->pixels);
    for (int j = 0; j < s->h; ++j)
        for (int i = 0; i < s->w; ++i) Blend(left + i, y + j, c, px8[j * s->pitch + i * 4 + 3] / 255.0f);
    SDL_FreeSurface(s);
    return true;
}

void Canvas::Draw(const Canvas& src, int x, int y) {
    for (int j = 0; j < src.m_nH; ++j)
        for (int i = 0; i < src.m_nW; ++i) {
            const Rgba& p = src.m_Pixels[static_cast<size_t>(j) * src.m_nW + i];
            // The source alpha goes in as coverage with an opaque colour, so clear source pixels
            // drop out at Blend's first test.
            Blend(x + i, y + j, {p.r, p.g, p.b, 1}, p.a);
        }
}

Canvas Canvas::Shrunk(int f) const {
    // Rows and columns left over by the division are dropped: 720 x 1280 by 3 gives 240 x 426,
    // without the last two rows.
    Canvas out(std::max(1, m_nW / f), std::max(1, m_nH / f));
    for (int j = 0; j < out.m_nH; ++j)
        for (int i = 0; i < out.m_nW; ++i) {
            Rgba sum;
            for (int v = 0; v < f; ++v)
                for (int u = 0; u < f; ++u) {
                    const Rgba& p = m_Pixels[static_cast<size_t>(j * f + v) * m_nW + (i * f + u)];
                    // Colours are weighted by alpha so that clear pixels do not darken edges. With
                    // f = 2, one opaque red pixel among three clear ones gives pure red at alpha
                    // 0.25.
                    sum.r += p.r * p.a, sum.g += p.g * p.a, sum.b += p.b * p.a, sum.a += p.a;
                }
            Rgba& d = out.m_Pixels[static_cast<size_t>(j) * out.m_nW + i];
            if (sum.a > 0) d = {sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / (f * f)};
        }
    return out;
}

bool Canvas::SavePNG(const std::string& path) const {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, m_nW, m_nH, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    auto* px = static_cast<uint8_t*>(s->pixels);
    auto to8 = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    for (int y = 0; y < m_nH; ++y)
        for (int x = 0; x < m_nW; ++x) {
            const Rgba& c = m_Pixels[static_cast<size_t>(y) * m_nW + x];
            // Rows are stepped by the surface's pitch, which may be larger than four bytes times
            // the width.
            uint8_t* p = px + y * s->pitch + x * 4;
            p[0] = to8(c.r), p[1] = to8(c.g), p[2] = to8(c.b), p[3] = to8(c.a);
        }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}
