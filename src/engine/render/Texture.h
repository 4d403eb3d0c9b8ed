#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Surface;

// A picture in memory: RGBA pixels the renderer uploads on first draw. Shared by the widgets
// that show it; the owner (a package, the built-in cache) keeps it alive. The pixels are
// read once at load (opaque? one colour?) and must not change afterwards.
class Texture {
public:
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Decodes PNG bytes; null when they are not a picture (logged once with `name`).
    static std::shared_ptr<Texture> FromPNG(const std::vector<uint8_t>& bytes, std::string name);
    // Takes over an RGBA32 surface.
    static std::shared_ptr<Texture> FromSurface(SDL_Surface* surface, std::string name);
    static std::shared_ptr<Texture> Solid(int width, int height, uint32_t rgba, std::string name);
    // A built-in picture by path without extension ("Atlas/UICommon"), decoded once and kept.
    static std::shared_ptr<Texture> LoadBuiltIn(std::string_view path);
    static void ClearBuiltInCache();

    int Width() const;
    int Height() const;
    const std::string& Name() const { return m_sName; }
    SDL_Surface* Surface() const { return m_Surface; }
    // Unique per texture, so the renderer can key its uploads.
    uint64_t Id() const { return m_nId; }
    // No transparent pixel: drawn without blending, and hides what lies under it.
    bool IsOpaque() const { return m_bOpaque; }
    // Every pixel the same colour (a fade's black): drawn as a colour pass. RGBA.
    bool IsUniform() const { return m_bUniform; }
    uint32_t UniformColor() const { return m_nUniform; }

private:
    Texture(SDL_Surface* s, std::string name);
    SDL_Surface* m_Surface = nullptr;
    bool m_bOpaque = false;
    bool m_bUniform = false;
    uint32_t m_nUniform = 0;
    std::string m_sName;
    uint64_t m_nId = 0;
};
