#pragma once
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

// Pixels of a saved frame inside a rectangle (image pixels, origin top-left) for which
// `match(r, g, b)` holds; -1 when the file cannot be read.
inline int CountPixels(const std::string& png, SDL_Rect r, const std::function<bool(uint8_t, uint8_t, uint8_t)>& match) {
    SDL_Surface* raw = IMG_Load(png.c_str());
    if (!raw) return -1;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return -1;
    int count = 0;
    for (int y = std::max(0, r.y); y < std::min(s->h, r.y + r.h); ++y)
        for (int x = std::max(0, r.x); x < std::min(s->w, r.x + r.w); ++x) {
            const uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            if (match(p[0], p[1], p[2])) ++count;
        }
    SDL_FreeSurface(s);
    return count;
}

// The night palette's colour families as frames show them.
inline bool InkPixel(uint8_t r, uint8_t g, uint8_t b) { return r < 90 && g < 90 && b < 120; }
inline bool AmberPixel(uint8_t r, uint8_t g, uint8_t b) { return r > 200 && g > 130 && g < 200 && b < 110; }
inline bool LightPixel(uint8_t r, uint8_t g, uint8_t b) { return r > 200 && g > 200 && b > 200; }
