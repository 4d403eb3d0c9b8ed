/*
 * Turns PNG bytes, surfaces or a flat colour into Texture objects. The factories end in
 * FromSurface, which settles the pixel format before the constructor scans the pixels. Built-in
 * pictures pass through a cache keyed by path.
 */
#include "engine/render/Texture.h"

#include "engine/Log.h"
#include "engine/Resources.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <map>

namespace {
// Incremented before use, so ids start at 1 and a freed texture's id is not handed to a later one.
uint64_t g_NextId = 0;
std::map<std::string, std::shared_ptr<Texture>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<Texture>, std::less<>> c;
    return c;
}
}  // namespace

Texture::Texture(SDL_Surface* s, std::string name) : m_Surface(s), m_sName(std::move(name)), m_nId(++g_NextId) {
    // Pixels that need locking can't be read here; such a surface is kept but counts as neither
    // opaque nor uniform.
    if (!s || s->w <= 0 || s->h <= 0 || SDL_MUSTLOCK(s)) return;
    // RGBA32 is byte order R, G, B, A whatever the machine's endianness.
    const uint8_t* first = static_cast<const uint8_t*>(s->pixels);
    bool opaque = true, uniform = true;
    // Stops after the first row by which both answers are no.
    for (int y = 0; y < s->h && (opaque || uniform); ++y) {
        const uint8_t* row = first + static_cast<size_t>(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            const uint8_t* p = row + x * 4;
            opaque = opaque && p[3] == 0xFF;
            uniform = uniform && p[0] == first[0] && p[1] == first[1] && p[2] == first[2] && p[3] == first[3];
        }
    }
    m_bOpaque = opaque;
    m_bUniform = uniform;
    // Same layout as Solid's argument: opaque red is 0xFF0000FF. Meaningful only when m_bUniform
    // is set.
    m_nUniform = (uint32_t{first[0]} << 24) | (uint32_t{first[1]} << 16) | (uint32_t{first[2]} << 8) | first[3];
}
Texture::~Texture() {
    if (m_Surface) SDL_FreeSurface(m_Surface);
}

int Texture::Width() const { return m_Surface ? m_Surface->w : 0; }
int Texture::Height() const { return m_Surface ? m_Surface->h : 0; }

// Owns the surface from the call on: a converted one is freed here even if the conversion fails,
// so callers must not free it.
std::shared_ptr<Texture> Texture::FromSurface(SDL_Surface* surface, std::string name) {
    if (!surface) return nullptr;
    SDL_Surface* rgba = surface;
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        if (!rgba) return nullptr;
    }
    SDL_SetSurfaceBlendMode(rgba, SDL_BLENDMODE_BLEND);
    return std::shared_ptr<Texture>(new Texture(rgba, std::move(name)));
}

std::shared_ptr<Texture> Texture::FromPNG(const std::vector<uint8_t>& bytes, std::string name) {
    if (bytes.empty()) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes IMG_Load_RW close the stream, also on failure. The stream reads the caller's
    // bytes in place, so decoding must finish before returning.
    SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!s) {
        Log::WarningOnce("Texture:" + name, "Texture::FromPNG", name + " is not a readable picture: " + IMG_GetError());
        return nullptr;
    }
    return FromSurface(s, std::move(name));
}

std::shared_ptr<Texture> Texture::Solid(int width, int height, uint32_t rgba, std::string name) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, (rgba >> 24) & 0xFF, (rgba >> 16) & 0xFF, (rgba >> 8) & 0xFF, rgba & 0xFF));
    return FromSurface(s, std::move(name));
}

std::shared_ptr<Texture> Texture::LoadBuiltIn(std::string_view path) {
    auto it = Cache().find(path);
    if (it != Cache().end()) return it->second;
    std::shared_ptr<Texture> tex;
    if (auto bytes = Resources::LoadBytes(path, {".png"})) tex = FromPNG(*bytes, std::string(path));
    else Log::WarningOnce("Texture:" + std::string(path), "Texture::LoadBuiltIn", "no built-in picture " + std::string(path));
    // A failed load is stored as null too, so a missing picture is not looked up again until the
    // cache is cleared.
    Cache().emplace(std::string(path), tex);
    return tex;
}

// Drops only the cache's references; textures still held elsewhere live on.
void Texture::ClearBuiltInCache() { Cache().clear(); }
