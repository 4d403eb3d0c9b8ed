/*
 * Opens one font file at each requested pixel size and answers glyph advances, text widths and
 * line heights from it. All state sits in one State object shared by the static methods. The first
 * call to Face or FontPath settles the file path once, and Face then opens and keeps one face per
 * size. Advance caches widths per size and code point, and Measure sums them. When no font can be
 * found or opened, `failed` stays set and measurements use fixed advances until SetFontPath starts
 * over.
 */
#include "engine/render/Font.h"

#include "engine/Log.h"
#include "engine/Utf8.h"

#include <SDL2/SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <map>
#include <unordered_map>

namespace {
struct State {
    std::string path;
    bool resolved = false;
    bool ttfReady = false;
    // Set by the first failure to find a font, start SDL_ttf or open a face. From then on Face
    // returns null for every size, even one already open, so the warning is logged once. Shutdown
    // leaves it set; SetFontPath clears it.
    bool failed = false;
    std::map<int, TTF_Font*> faces;
    // Also holds fallback advances, so it has to be emptied whenever the font file changes.
    std::map<int, std::unordered_map<char32_t, float>> advances;
    // A program that never calls Font::Shutdown() (the tools, the tests) still closes its faces.
    ~State() {
        for (auto& [size, face] : faces) TTF_CloseFont(face);
    }
};
State& S() {
    static State s;
    return s;
}

// Returns the file of the installed font whose family is exactly `family`, or an empty string when
// there is none.
std::string FontconfigMatch(const char* family) {
    std::string found;
#ifdef __EMSCRIPTEN__
    // The web build has no fontconfig; its font comes from the preloaded package.
    (void)family;
    if (std::filesystem::exists("/fonts/NanumGothic.ttf")) found = "/fonts/NanumGothic.ttf";
    return found;
#else
    if (!FcInit()) return found;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    if (!pat) return found;
    // Both substitution steps have to run before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pat, &result)) {
        // These point into `match`, so the path is copied into `found` before the pattern is
        // destroyed.
        FcChar8* file = nullptr;
        FcChar8* fam = nullptr;
        // Only take the match when it really is the family asked for, not a substitute.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && std::string_view(reinterpret_cast<char*>(fam)) == family)
            found = reinterpret_cast<char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return found;
#endif
}

// The first non-empty source wins: the path from SetFontPath, the environment variable,
// fontconfig, then the fixed Debian-style location.
void Resolve() {
    State& s = S();
    if (s.resolved) return;
    // Set before the search, so a failed search is not repeated on each call.
    s.resolved = true;
    if (s.path.empty())
        if (const char* env = std::getenv("NIGHTMARK_FONT"); env && *env) s.path = env;
    if (s.path.empty()) s.path = FontconfigMatch("NanumGothic");
    if (s.path.empty() && std::filesystem::exists("/usr/share/fonts/truetype/nanum/NanumGothic.ttf"))
        s.path = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";
    if (s.path.empty()) {
        s.failed = true;
        Log::Warning("Font", "no NanumGothic font found (install fonts-nanum or pass --font); text is measured but not drawn");
        return;
    }
    if (!TTF_WasInit() && TTF_Init() != 0) {
        s.failed = true;
        Log::Warning("Font", std::string("TTF_Init failed: ") + TTF_GetError());
        return;
    }
    s.ttfReady = true;
}

// Fallback advances: Hangul and other wide characters a full em, the rest half.
float FallbackAdvance(char32_t c, int size) {
    // At size 24, U+AC00 falls in the third range and gets 24, while 'A' gets 12.
    bool wide = (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xFF00 && c <= 0xFFEF);
    return wide ? static_cast<float>(size) : static_cast<float>(size) * 0.5f;
}
}  // namespace

void Font::SetFontPath(std::string path) {
    // Closes the old file's faces and drops its advances first; otherwise cached sizes would go on
    // answering for the previous font.
    Shutdown();
    S().path = std::move(path);
    S().resolved = false;
    S().failed = false;
}

const std::string& Font::FontPath() {
    Resolve();
    return S().path;
}

TTF_Font* Font::Face(int size) {
    // Sizes of zero or less share the face for size 1, the same rule Advance applies to its cache.
    if (size <= 0) size = 1;
    Resolve();
    State& s = S();
    if (s.failed) return nullptr;
    auto it = s.faces.find(size);
    if (it != s.faces.end()) return it->second;
    TTF_Font* face = TTF_OpenFont(s.path.c_str(), size);
    if (!face) {
        s.failed = true;
        Log::Warning("Font", "cannot open " + s.path + ": " + TTF_GetError());
        return nullptr;
    }
    // Advance measures glyphs one at a time, so drawn runs match the summed widths only with
    // kerning off.
    TTF_SetFontKerning(face, 0);
    TTF_SetFontHinting(face, TTF_HINTING_LIGHT);
    s.faces[size] = face;
    return face;
}

bool Font::Available() { return Face(24) != nullptr; }

float Font::Advance(char32_t c, int size) {
    if (size <= 0) size = 1;
    // This reference stays valid across the Face call below, which does not touch `advances`.
    auto& cache = S().advances[size];
    if (auto it = cache.find(c); it != cache.end()) return it->second;
    // Kept when there is no face or the glyph's metrics cannot be read, and cached like a real
    // advance.
    float adv = FallbackAdvance(c, size);
    if (TTF_Font* face = Face(size)) {
        int minx, maxx, miny, maxy, advance = 0;
        if (TTF_GlyphMetrics32(face, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &advance) == 0) adv = static_cast<float>(advance);
    }
    cache[c] = adv;
    return adv;
}

float Font::Measure(std::string_view s, int size) {
    float w = 0;
    // The loop has no step of its own: Utf8::Next moves `i` past each code point. Empty text
    // measures 0.
    for (size_t i = 0; i < s.size();) w += Advance(Utf8::Next(s, i), size);
    return w;
}

float Font::LineHeight(int size) {
    if (TTF_Font* face = Face(size)) return static_cast<float>(TTF_FontLineSkip(face));
    return static_cast<float>(size) * 1.2f;
}

// The path and the flags stay, so a later Face call opens the same file again.
void Font::Shutdown() {
    State& s = S();
    for (auto& [size, face] : s.faces) TTF_CloseFont(face);
    s.faces.clear();
    s.advances.clear();
}
