#include "Canvas.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>

Rgba Rgba::Hex(uint32_t rgb, float alpha) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}

Rgba Rgba::Lerp(const Rgba& o, float t) const { return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t}; }

void Canvas::Blend(int x, int y, const Rgba& c, float cov) {
    if (x < 0 || y < 0 || x >= m_nW || y >= m_nH || cov <= 0) return;
    Rgba& d = m_Pixels[static_cast<size_t>(y) * m_nW + x];
    float sa = c.a * std::min(1.0f, cov);
    float oa = sa + d.a * (1 - sa);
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
    float qx = std::fabs(px - cx) - (w * 0.5f - r);
    float qy = std::fabs(py - cy) - (h * 0.5f - r);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}
float Coverage(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }
}  // namespace

void Canvas::RoundRect(int x, int y, int w, int h, float radius, const Rgba& top, const Rgba& bottom) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            float d = RoundRectDistance(i + 0.5f, j + 0.5f, static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h), radius);
            float t = h > 1 ? static_cast<float>(j - y) / static_cast<float>(h - 1) : 0;
            Blend(i, j, top.Lerp(bottom, t), Coverage(d));
        }
}

void Canvas::RoundRectOutline(int x, int y, int w, int h, float radius, float thickness, const Rgba& c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            float d = RoundRectDistance(i + 0.5f, j + 0.5f, static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h), radius);
            float cov = std::min(Coverage(d), Coverage(-d - thickness));
            Blend(i, j, c, cov);
        }
}

void Canvas::Disk(float cx, float cy, float r, const Rgba& c, float softness) {
    for (int j = static_cast<int>(cy - r - 2); j <= static_cast<int>(cy + r + 2); ++j)
        for (int i = static_cast<int>(cx - r - 2); i <= static_cast<int>(cx + r + 2); ++i) {
            float d = std::hypot(i + 0.5f - cx, j + 0.5f - cy) - r;
            Blend(i, j, c, std::clamp(0.5f - d / softness, 0.0f, 1.0f));
        }
}

void Canvas::Ring(float cx, float cy, float r, float t, const Rgba& c) {
    for (int j = static_cast<int>(cy - r - 2); j <= static_cast<int>(cy + r + 2); ++j)
        for (int i = static_cast<int>(cx - r - 2); i <= static_cast<int>(cx + r + 2); ++i) {
            float d = std::hypot(i + 0.5f - cx, j + 0.5f - cy);
            Blend(i, j, c, std::min(Coverage(d - r), Coverage(r - t - d)));
        }
}

void Canvas::SweepRing(float cx, float cy, float r, float t, const Rgba& c) {
    const float pi = 3.14159265f;
    for (int j = static_cast<int>(cy - r - 2); j <= static_cast<int>(cy + r + 2); ++j)
        for (int i = static_cast<int>(cx - r - 2); i <= static_cast<int>(cx + r + 2); ++i) {
            float dx = i + 0.5f - cx, dy = j + 0.5f - cy;
            float d = std::hypot(dx, dy);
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
            float d2 = cr - std::hypot(i + 0.5f - (cx + ox), j + 0.5f - (cy + oy));
            Blend(i, j, c, std::min(Coverage(d1), Coverage(d2)));
        }
}

void Canvas::Rect(int x, int y, int w, int h, const Rgba& c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) Blend(i, j, c, 1);
}

bool Canvas::SavePNG(const std::string& path) const {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, m_nW, m_nH, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    auto* px = static_cast<uint8_t*>(s->pixels);
    auto to8 = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    for (int y = 0; y < m_nH; ++y)
        for (int x = 0; x < m_nW; ++x) {
            const Rgba& c = m_Pixels[static_cast<size_t>(y) * m_nW + x];
            uint8_t* p = px + y * s->pitch + x * 4;
            p[0] = to8(c.r), p[1] = to8(c.g), p[2] = to8(c.b), p[3] = to8(c.a);
        }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}
