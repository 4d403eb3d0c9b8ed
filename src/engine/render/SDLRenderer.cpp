/*
 * Draws the widget tree through SDL, into a window or, when headless, into a memory surface.
 * Render needs a successful Open. It collects widgets from the engine's roots, sorts them back to
 * front, and turns the visible ones into draws while folding their look into a signature. An
 * unchanged signature ends the frame early; otherwise widgets hidden under opaque ones are
 * dropped, the rest painted and stale textures purged. The texture caches in Impl are stamped with
 * a shared frame counter and belong to the renderer, so Close releases them before it.
 */
#include "engine/render/SDLRenderer.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/render/Font.h"
#include "engine/render/Texture.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UITexture.h"
#include "engine/ui/UIWidget.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
// A widget found by Collect, with what it inherits from the panels above it. `order` is its place
// in the tree walk and settles equal depths; `clip` means something only when `clipped` is set.
struct Item {
    UIWidget* widget;
    int panelDepth;
    int order;
    bool clipped;
    SDL_Rect clip;
};

// One widget to draw this frame, with the pixels it may touch (bounds) and, when it paints
// every pixel of a rectangle with full opacity, that rectangle (cover).
struct Draw {
    enum class Kind { Label, Sprite, Texture, Fill } kind;
    UIWidget* widget;
    float alpha;
    SDL_Rect clip;
    SDL_Rect bounds;
    SDL_Rect cover;
    bool covers = false;
    bool hidden = false;
};

// A scaled opaque picture, stretched once to the size it is drawn at.
struct ScaledEntry {
    // Weak, so the cache does not keep a picture alive; Purge drops the entry once the picture is
    // gone.
    std::weak_ptr<Texture> source;
    SDL_Texture* tex = nullptr;
    int lastFrame = 0;
};

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w && inner.y + inner.h <= outer.y + outer.h;
}

SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
    // Disjoint rectangles come back as all zeros, so callers need only test the width and height.
    SDL_Rect r;
    if (!SDL_IntersectRect(&a, &b, &r)) return SDL_Rect{0, 0, 0, 0};
    return r;
}

// Pixels a rectangle may touch: every pixel it overlaps, at least one.
SDL_Rect Outer(const SDL_FRect& f) {
    // With x 10.2 and width 5.5 the span runs from 10 to 16, six pixels. With x 10 and width 0 it
    // would be empty, and the x0 + 1 floor makes it one pixel.
    int x0 = static_cast<int>(std::floor(f.x)), y0 = static_cast<int>(std::floor(f.y));
    int x1 = std::max(static_cast<int>(std::ceil(f.x + f.w)), x0 + 1), y1 = std::max(static_cast<int>(std::ceil(f.y + f.h)), y0 + 1);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Pixels a rectangle surely paints, both as the software renderer cuts it (offset and size
// truncated apart) and as a GPU does (pixel centres inside).
SDL_Rect Inner(const SDL_FRect& f) {
    // With x 10.6 and width 5.5, truncation gives 10 to 15 and pixel centres give 11 to 16. The
    // overlap, 11 to 15, is painted under both rules, so only those four pixels count as covered.
    int sx0 = static_cast<int>(f.x), sy0 = static_cast<int>(f.y);
    int sx1 = sx0 + static_cast<int>(f.w), sy1 = sy0 + static_cast<int>(f.h);
    int gx0 = static_cast<int>(std::ceil(f.x - 0.5f)), gy0 = static_cast<int>(std::ceil(f.y - 0.5f));
    int gx1 = static_cast<int>(std::ceil(f.x + f.w - 0.5f)), gy1 = static_cast<int>(std::ceil(f.y + f.h - 0.5f));
    int x0 = std::max(sx0, gx0), y0 = std::max(sy0, gy0), x1 = std::min(sx1, gx1), y1 = std::min(sy1, gy1);
    // Casting to int rounds negative values towards zero, which would move the left or top edge
    // the wrong way, so such rectangles claim no cover.
    if (f.x < 0 || f.y < 0 || x1 <= x0 || y1 <= y0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

// What a frame shows, folded into one number: the same number means the same pixels.
struct Signature {
    uint64_t h = 0xcbf29ce484222325ull;
    // Each step mixes in the previous state, so the order of the values matters: two widgets
    // trading places give another number.
    void Add(uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    }
    void Add(float f) {
        uint32_t bits;
        // Takes the float's bits, not its value, so small fractions still count. Zero and negative
        // zero differ, which costs at most one extra redraw.
        std::memcpy(&bits, &f, sizeof bits);
        Add(uint64_t{bits});
    }
    void Add(const void* p) { Add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p))); }
    void Add(const SDL_Rect& r) {
        // Going through uint32_t keeps a negative coordinate from spreading its sign bits over the
        // other half.
        Add((uint64_t(uint32_t(r.x)) << 32) | uint32_t(r.y));
        Add((uint64_t(uint32_t(r.w)) << 32) | uint32_t(r.h));
    }
    void Add(const SDL_FRect& r) {
        Add(r.x), Add(r.y), Add(r.w), Add(r.h);
    }
    void Add(std::string_view s) { Add(static_cast<uint64_t>(std::hash<std::string_view>{}(s))); }
};

// Blends one colour over a rectangle of an ARGB8888 surface, with the arithmetic of SDL's
// blended fills and blits (premultiplied source, destination times (255 - alpha) / 255,
// divisions rounded down), so the pixels come out as SDL's own would, at memory speed.
void BlendRect(SDL_Surface* s, SDL_Rect r, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    // The loops below write to memory directly, so the rectangle must lie within the surface.
    r = Intersect(r, SDL_Rect{0, 0, s->w, s->h});
    if (r.w <= 0 || r.h <= 0 || alpha == 0) return;
    // Worked for one channel: alpha 128 and red 200 over red 100. The source part is 200 * 128 /
    // 255 = 100, the kept part is 100 * 127 / 255 = 49, and the result is 149. An opaque target
    // stays opaque, since 128 + 127 = 255.
    const uint32_t inv = 255u - alpha;
    auto div255 = [](uint32_t x) { return (x * 0x8081u) >> 23; };  // exact for x <= 65025
    // No channel can carry into the next: add + d * inv / 255 <= alpha + inv = 255.
    const uint32_t add = (uint32_t{alpha} << 24) | (div255(uint32_t{red} * alpha) << 16) | (div255(uint32_t{green} * alpha) << 8) | div255(uint32_t{blue} * alpha);
    for (int y = r.y; y < r.y + r.h; ++y) {
        // The pitch is in bytes and may exceed the width times four, so rows are stepped as bytes
        // before the cast to pixels.
        uint32_t* p = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch) + r.x;
        int i = 0;
#ifdef __SSE2__
        // Four pixels at a time in 16-bit lanes; x / 255 == (x + 1 + (x >> 8)) >> 8 for x <= 65025.
        const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), vinv = _mm_set1_epi16(static_cast<short>(inv));
        const __m128i vadd = _mm_set1_epi32(static_cast<int>(add));
        for (; i + 4 <= r.w; i += 4) {
            __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            // Widening each byte to 16 bits leaves room for the product, at most 255 * 255 =
            // 65025. The rounding sum on the next lines peaks at 65280, so it fits an unsigned
            // lane too.
            __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), vinv);
            __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), vinv);
            lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(lo, one), _mm_srli_epi16(lo, 8)), 8);
            hi = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(hi, one), _mm_srli_epi16(hi, 8)), 8);
            // Each lane is at most 255 here, so packing does not saturate, and adding the
            // premultiplied source cannot wrap a byte.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_add_epi8(_mm_packus_epi16(lo, hi), vadd));
        }
#endif
        // Handles the last one to three pixels of a row, or the whole row without SSE2, with the
        // same rounding, so both paths give equal pixels.
        for (; i < r.w; ++i) {
            uint32_t d = p[i];
            // Two channels share one 32-bit word, 16 bits apart. Alpha and green are shifted down
            // first so that their products fit in the same way as red and blue.
            uint32_t rb = (d & 0x00FF00FFu) * inv, ag = ((d >> 8) & 0x00FF00FFu) * inv;
            rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
            ag = ((ag + 0x00010001u + ((ag >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
            p[i] = add + (rb | (ag << 8));
        }
    }
}

struct TexEntry {
    std::weak_ptr<Texture> source;
    SDL_Texture* tex = nullptr;
    int lastFrame = 0;
};

// A sliced sprite composed at its drawn pixel size, so each frame copies it unscaled.
struct SlicedEntry {
    std::weak_ptr<Texture> source;
    SDL_Texture* tex = nullptr;
    int lastFrame = 0;
};

struct LabelEntry {
    // The version, pixel size and colour key below record what the picture was made from;
    // LabelTexture redraws it when one of them differs.
    Ref<UILabel> label;
    uint64_t version = 0;
    int pixelSize = 0;
    uint32_t colorKey = 0;
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    int lastFrame = 0;
};

// Textures in the target's format take SDL's fast blitters.
SDL_Texture* MakeTexture(SDL_Renderer* r, SDL_Surface* s) {
    // Works on a converted copy, so the caller still owns and frees `s`. Returns null when the
    // conversion or the texture creation fails.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, argb);
    SDL_FreeSurface(argb);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

// Clamps before scaling, so out-of-range colours cannot wrap; 0.5 gives 127.5, which rounds to
// 128.
uint8_t To8(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
uint32_t Pack(const Color& c) { return (To8(c.r) << 24) | (To8(c.g) << 16) | (To8(c.b) << 8) | To8(c.a); }
}  // namespace

struct SDLRenderer::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // Set only in headless mode, where `window` stays null. The drawing code tests it to choose
    // the paths that work on memory directly.
    SDL_Surface* surface = nullptr;
    bool headless = true;
    int width = 720, height = 1280;
    // Counts Render calls, including those that end early on an unchanged signature. The caches'
    // lastFrame values are compared with it.
    int frame = 0;
    std::unordered_map<uint64_t, TexEntry> textures;
    std::unordered_map<const UILabel*, LabelEntry> labels;
    std::unordered_map<std::string, SlicedEntry> sliced;
    std::unordered_map<std::string, ScaledEntry> scaled;
    std::vector<Item> items;
    std::vector<Draw> draws;
    std::vector<SDL_Rect> covers;
    uint64_t lastSignature = 0;
    bool invalid = true;  // the next frame draws whatever it holds
    // Frames really painted, unlike `frame`; `widgetsDrawn` below counts the widgets painted in
    // the latest of them.
    int drawn = 0;
    int widgetsDrawn = 0;

    float PxPerUnit() const { return static_cast<float>(width) / Engine::Get().ViewSize().x; }

    // World y grows upwards and SDL's y downwards, so the rectangle's upper edge becomes its SDL
    // y. In a target 1280 high, screen heights 100 to 150 become y 1130 with height 50.
    SDL_FRect ToScreen(const Rect& r) const {
        Vector2 a = Engine::Get().WorldToScreen({r.x, r.y});
        Vector2 b = Engine::Get().WorldToScreen({r.x + r.w, r.y + r.h});
        return {a.x, static_cast<float>(height) - b.y, b.x - a.x, b.y - a.y};
    }

    SDL_Rect clip{0, 0, 0, 0};  // the clip of the item being drawn (the screen when none)

    // Copies with the destination cut to the clip first: the software renderer would
    // otherwise scale into a buffer the size of the whole destination.
    void Copy(SDL_Texture* tex, const SDL_Rect& src, SDL_FRect dst, double angle = 0) {
        // Empty sizes must leave here, because the scale further down divides by the destination
        // size.
        if (dst.w <= 0 || dst.h <= 0 || src.w <= 0 || src.h <= 0) return;
        // The cutting below holds only for upright rectangles; a turned copy relies on the clip
        // rectangle Render set on the renderer.
        if (angle != 0) {
            SDL_RenderCopyExF(renderer, tex, &src, &dst, angle, nullptr, SDL_FLIP_NONE);
            return;
        }
        float x0 = std::max(dst.x, static_cast<float>(clip.x)), y0 = std::max(dst.y, static_cast<float>(clip.y));
        float x1 = std::min(dst.x + dst.w, static_cast<float>(clip.x + clip.w)), y1 = std::min(dst.y + dst.h, static_cast<float>(clip.y + clip.h));
        if (x1 <= x0 || y1 <= y0) return;
        // Source pixels per destination pixel. A picture 100 wide drawn 200 wide gives 0.5, so
        // cutting 50 pixels off the left moves the source start by 25.
        float sx = src.w / dst.w, sy = src.h / dst.h;
        SDL_FRect fsrc{src.x + (x0 - dst.x) * sx, src.y + (y0 - dst.y) * sy, (x1 - x0) * sx, (y1 - y0) * sy};
        // The source is widened outwards to whole pixels, at least one, since SDL takes an integer
        // source rectangle.
        SDL_Rect isrc{static_cast<int>(std::floor(fsrc.x)), static_cast<int>(std::floor(fsrc.y)),
                      std::max(1, static_cast<int>(std::ceil(fsrc.x + fsrc.w)) - static_cast<int>(std::floor(fsrc.x))),
                      std::max(1, static_cast<int>(std::ceil(fsrc.y + fsrc.h)) - static_cast<int>(std::floor(fsrc.y)))};
        SDL_FRect out{x0, y0, x1 - x0, y1 - y0};
        SDL_RenderCopyF(renderer, tex, &isrc, &out);
    }

    // Opacity comes from `alpha` alone; the colour's own alpha is not read here.
    void Fill(const Color& c, float alpha, SDL_FRect dst) { FillBytes(To8(c.r), To8(c.g), To8(c.b), To8(alpha), dst); }

    // Opaque fills overwrite; translucent ones blend, on the headless surface with our own
    // loop (SDL's blended fill is many times slower).
    void FillBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a, SDL_FRect dst) {
        if (a == 0 || dst.w <= 0 || dst.h <= 0) return;
        if (a < 255 && surface) {
            // As the software renderer cuts a float rectangle: offset and size truncated.
            SDL_Rect px{static_cast<int>(dst.x), static_cast<int>(dst.y), std::max(1, static_cast<int>(dst.w)), std::max(1, static_cast<int>(dst.h))};
            // SDL queues its draws. They must reach the surface before BlendRect writes to it, or
            // earlier widgets would land on top of this one.
            SDL_RenderFlush(renderer);
            // Direct writes bypass the renderer's clip rectangle, so the clip has to be applied by
            // hand.
            BlendRect(surface, Intersect(px, clip), r, g, b, a);
            return;
        }
        SDL_SetRenderDrawBlendMode(renderer, a < 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, r, g, b, a);
        SDL_RenderFillRectF(renderer, &dst);
    }

    // The part of `dst` a copy paints once cut to the clip (as Copy cuts it); empty when none.
    SDL_FRect CutToClip(SDL_FRect dst) const {
        float x0 = std::max(dst.x, static_cast<float>(clip.x)), y0 = std::max(dst.y, static_cast<float>(clip.y));
        float x1 = std::min(dst.x + dst.w, static_cast<float>(clip.x + clip.w)), y1 = std::min(dst.y + dst.h, static_cast<float>(clip.y + clip.h));
        if (x1 <= x0 || y1 <= y0) return {0, 0, 0, 0};
        return {x0, y0, x1 - x0, y1 - y0};
    }

    // Returns the cached GPU or software copy of a whole picture, made on first use. A failed
    // creation leaves the entry's texture null, so the next call tries again.
    SDL_Texture* Upload(const std::shared_ptr<Texture>& t) {
        if (!t || !t->Surface()) return nullptr;
        auto& e = textures[t->Id()];
        e.lastFrame = frame;
        if (!e.tex) {
            e.source = t;
            e.tex = MakeTexture(renderer, t->Surface());
        }
        return e.tex;
    }

    // The depth and clip are passed by value, so a panel affects its own subtree and not its
    // siblings. `order` is shared by reference and numbers widgets over the whole walk.
    void Collect(Node* n, int panelDepth, bool clipped, SDL_Rect clip, int& order) {
        // Returning here leaves out the node's whole subtree.
        if (!n->ActiveSelf() || n->IsDestroyed()) return;
        if (auto* p = n->GetComponent<UIPanel>()) {
            panelDepth = p->depth;
            if (p->clipping) {
                Vector3 o = n->WorldPosition();
                Vector3 s = n->WorldScale();
                // The clip offset names the centre of the area: with offset 0, size 400 and scale
                // 1 it spans from 200 left of the node to 200 right of it.
                Rect world{o.x + (p->clipOffset.x - p->clipSize.x * 0.5f) * s.x, o.y + (p->clipOffset.y - p->clipSize.y * 0.5f) * s.y,
                           p->clipSize.x * s.x, p->clipSize.y * s.y};
                SDL_FRect f = ToScreen(world);
                SDL_Rect r{static_cast<int>(std::floor(f.x)), static_cast<int>(std::floor(f.y)), static_cast<int>(std::ceil(f.w)),
                           static_cast<int>(std::ceil(f.h))};
                // A nested clip can only narrow the one it inherits. When they do not meet, the
                // zero rectangle makes Render skip each widget inside.
                if (clipped) {
                    SDL_Rect inter;
                    if (!SDL_IntersectRect(&clip, &r, &inter)) inter = {0, 0, 0, 0};
                    r = inter;
                }
                clip = r;
                clipped = true;
            }
        }
        // A node's own widgets are numbered before its children's, so at equal depths children are
        // drawn over their parent.
        for (const auto& c : n->Components()) {
            auto* w = dynamic_cast<UIWidget*>(c.get());
            if (w && w->IsEnabled() && !w->IsDestroyed()) items.push_back({w, panelDepth, order++, clipped, clip});
        }
        for (size_t i = 0; i < n->ChildCount(); ++i) Collect(n->GetChild(i), panelDepth, clipped, clip, order);
    }

    void DrawSprite(UISprite* s, float alpha) {
        const UISpriteData* d = s->GetSpriteData();
        if (!d || !s->atlas) return;
        // A solid sprite needs no picture, only its colour. Filled ones take the longer path
        // because just part of their rectangle is painted.
        if (d->solid && s->type != UISprite::Type::Filled) {
            Fill(s->color, alpha, ToScreen(s->WorldRect()));
            return;
        }
        SDL_Texture* tex = Upload(s->atlas->texture);
        if (!tex) return;
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        // A texture is shared by the sprites of an atlas and keeps its last modulation, so colour
        // and alpha are set before each copy.
        SDL_SetTextureColorMod(tex, To8(s->color.r), To8(s->color.g), To8(s->color.b));
        SDL_SetTextureAlphaMod(tex, To8(alpha));
        SDL_FRect dst = ToScreen(s->WorldRect());
        SDL_Rect src{d->x, d->y, d->width, d->height};
        if (s->type == UISprite::Type::Filled) {
            float f = std::clamp(s->fillAmount, 0.0f, 1.0f);
            if (s->fillDirection == UISprite::FillDirection::Horizontal) {
                // The source is cut at whole pixels while the destination keeps its fraction. For
                // a width of 50 and an amount of 0.25, 13 source columns fill a quarter of the
                // target width.
                int sw = static_cast<int>(std::lround(d->width * f));
                // Inverted, the right-hand part stays: in that example the source starts 37
                // columns in and the target three quarters across.
                if (s->invert) {
                    src.x += d->width - sw;
                    dst.x += dst.w * (1 - f);
                }
                src.w = sw;
                dst.w *= f;
            } else {
                int sh = static_cast<int>(std::lround(d->height * f));
                // Vertical filling grows from the bottom, so the upper part is cut unless
                // inverted. With an amount of 0 both sizes become 0 and Copy draws nothing.
                if (!s->invert) {
                    src.y += d->height - sh;
                    dst.y += dst.h * (1 - f);
                }
                src.h = sh;
                dst.h *= f;
            }
            Copy(tex, src, dst);
            return;
        }
        // A sliced sprite without borders has nothing to keep unscaled, so it goes on to the plain
        // copy.
        if (s->type == UISprite::Type::Sliced && (d->borderLeft || d->borderRight || d->borderTop || d->borderBottom)) {
            float k = PxPerUnit() * s->GetNode()->WorldScale().x;
            int w = static_cast<int>(std::lround(dst.w)), h = static_cast<int>(std::lround(dst.h));
            if (SDL_Texture* composed = Sliced(*s->atlas->texture, *d, w, h, k)) {
                SDL_SetTextureColorMod(composed, To8(s->color.r), To8(s->color.g), To8(s->color.b));
                SDL_SetTextureAlphaMod(composed, To8(alpha));
                // The target is rounded to whole pixels and has the composed picture's exact size,
                // so the copy does not resample it.
                Copy(composed, SDL_Rect{0, 0, w, h}, SDL_FRect{std::round(dst.x), std::round(dst.y), static_cast<float>(w), static_cast<float>(h)});
            }
            return;
        }
        // SDL turns clockwise for positive angles, so the node's angle is negated.
        Copy(tex, src, dst, -s->GetNode()->localRotation.z);
    }

    void DrawTexture(UITexture* t, float alpha) {
        const Texture* pic = t->mainTexture.get();
        if (!pic || !pic->Surface()) return;
        SDL_FRect dst = ToScreen(t->WorldRect());
        if (pic->IsUniform()) {
            // One colour however it is scaled: a colour pass, with the blit's modulation.
            uint32_t c = pic->UniformColor();
            // Rounds down: a channel of 200 with a modulation of 128 gives 25600 / 255 = 100.
            auto mod = [](uint32_t v, uint8_t m) { return static_cast<uint8_t>((v & 0xFF) * m / 255); };
            SDL_FRect cut = CutToClip(dst);
            if (cut.w <= 0) return;
            // The uniform colour holds red in its top byte and alpha in its lowest, so the
            // picture's alpha is scaled by the widget's.
            FillBytes(mod(c >> 24, To8(t->color.r)), mod(c >> 16, To8(t->color.g)), mod(c >> 8, To8(t->color.b)), mod(c, To8(alpha)),
                      SDL_FRect{std::floor(cut.x), std::floor(cut.y), cut.w, cut.h});
            return;
        }
        SDL_Texture* tex = Upload(t->mainTexture);
        if (!tex) return;
        // Both the picture and the widget must be fully opaque; blending can then be turned off,
        // as nothing beneath shows through.
        const bool opaque = pic->IsOpaque() && To8(alpha) == 255;
        SDL_Rect src{0, 0, pic->Width(), pic->Height()};
        if (opaque && surface) {
            SDL_FRect cut = CutToClip(dst);
            // A null result means the stretched copy is not needed or could not be made; drawing
            // then goes on with the ordinary copy below.
            if (SDL_Texture* scaled = cut.w > 0 ? Scaled(t->mainTexture, src, dst, cut) : nullptr) {
                SDL_SetTextureBlendMode(scaled, SDL_BLENDMODE_NONE);
                SDL_SetTextureColorMod(scaled, To8(t->color.r), To8(t->color.g), To8(t->color.b));
                SDL_SetTextureAlphaMod(scaled, 255);
                // Truncated exactly as in Scaled, so source and target sizes agree and no second
                // scaling takes place.
                int w = static_cast<int>(cut.w), h = static_cast<int>(cut.h);
                SDL_Rect whole{0, 0, w, h};
                SDL_FRect out{cut.x, cut.y, static_cast<float>(w), static_cast<float>(h)};
                SDL_RenderCopyF(renderer, scaled, &whole, &out);
                return;
            }
        }
        SDL_SetTextureBlendMode(tex, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(tex, To8(t->color.r), To8(t->color.g), To8(t->color.b));
        SDL_SetTextureAlphaMod(tex, To8(alpha));
        Copy(tex, src, dst);
    }

    // An opaque picture stretched once to the part of `dst` that shows (`cut`), with the same
    // source cut and linear filter the copy would use, so each frame copies it unscaled.
    SDL_Texture* Scaled(const std::shared_ptr<Texture>& t, const SDL_Rect& src, const SDL_FRect& dst, const SDL_FRect& cut) {
        float sx = src.w / dst.w, sy = src.h / dst.h;
        SDL_FRect fsrc{src.x + (cut.x - dst.x) * sx, src.y + (cut.y - dst.y) * sy, cut.w * sx, cut.h * sy};
        SDL_Rect isrc{static_cast<int>(std::floor(fsrc.x)), static_cast<int>(std::floor(fsrc.y)),
                      std::max(1, static_cast<int>(std::ceil(fsrc.x + fsrc.w)) - static_cast<int>(std::floor(fsrc.x))),
                      std::max(1, static_cast<int>(std::ceil(fsrc.y + fsrc.h)) - static_cast<int>(std::floor(fsrc.y)))};
        int w = static_cast<int>(cut.w), h = static_cast<int>(cut.h);
        if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return nullptr;
        if (isrc.w == w && isrc.h == h) return nullptr;  // unscaled: the plain copy is as fast
        // The key holds the source cut and the target size but not the screen position, so a
        // picture that only moves reuses its entry. One sliding under a clip edge can need a new
        // entry as its cut changes.
        std::string key = std::to_string(t->Id()) + "/" + std::to_string(isrc.x) + "," + std::to_string(isrc.y) + "," + std::to_string(isrc.w) + "," +
                          std::to_string(isrc.h) + "/" + std::to_string(w) + "x" + std::to_string(h);
        ScaledEntry& e = scaled[key];
        e.lastFrame = frame;
        if (e.tex) return e.tex;
        e.source = t;
        // The stretch needs both surfaces in the same 32-bit format, hence the converted copy.
        SDL_Surface* from = SDL_ConvertSurfaceFormat(t->Surface(), SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_Surface* to = from ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
        SDL_Rect whole{0, 0, w, h};
        // On failure the texture stays null, the caller falls back to the plain copy, and the next
        // draw tries again.
        if (to && SDL_SoftStretchLinear(from, &isrc, to, &whole) == 0) e.tex = SDL_CreateTextureFromSurface(renderer, to);
        if (to) SDL_FreeSurface(to);
        if (from) SDL_FreeSurface(from);
        return e.tex;
    }

    SDL_Texture* Sliced(const Texture& sheet, const UISpriteData& d, int w, int h, float k) {
        if (w <= 0 || h <= 0 || w > 4096 || h > 4096 || !sheet.Surface()) return nullptr;
        // The border scale `k` is part of the key because two sprites of equal size can still need
        // different border widths.
        std::string key = std::to_string(sheet.Id()) + "/" + d.name + "/" + std::to_string(w) + "x" + std::to_string(h) + "@" + std::to_string(k);
        SlicedEntry& e = sliced[key];
        e.lastFrame = frame;
        if (e.tex) return e.tex;
        SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!target) return nullptr;
        SDL_FillRect(target, nullptr, 0);
        SDL_Surface* src = sheet.Surface();
        SDL_BlendMode old;
        SDL_GetSurfaceBlendMode(src, &old);
        // With blending off, source pixels replace the transparent target, alpha included;
        // blending would change their edges. The surface belongs to the sheet, so its old mode is
        // put back after the loop.
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
        float bl = d.borderLeft * k, br = d.borderRight * k, bt = d.borderTop * k, bb = d.borderBottom * k;
        // Shrinks the borders when they do not fit: 40 + 40 pixels in a width of 60 gives 0.75, so
        // each becomes 30 and the middle vanishes. The floor of 1 avoids dividing by zero when one
        // direction has no borders.
        float scale = std::min({1.0f, w / std::max(1.0f, bl + br), h / std::max(1.0f, bt + bb)});
        int il = static_cast<int>(std::lround(bl * scale)), ir = static_cast<int>(std::lround(br * scale));
        int it = static_cast<int>(std::lround(bt * scale)), ib = static_cast<int>(std::lround(bb * scale));
        // Four cut lines per axis bound three cells. A sprite 30 wide at x 100 with borders of 10
        // is cut at 100, 110, 120 and 130; drawn 90 wide at k = 1 the targets are 0, 10, 80 and
        // 90, so only the middle stretches.
        int sx[4] = {d.x, d.x + d.borderLeft, d.x + d.width - d.borderRight, d.x + d.width};
        int sy[4] = {d.y, d.y + d.borderTop, d.y + d.height - d.borderBottom, d.y + d.height};
        int dx[4] = {0, il, w - ir, w};
        int dy[4] = {0, it, h - ib, h};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                SDL_Rect sr{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
                SDL_Rect dr{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
                // Cells without area in the source or the target are skipped, such as a missing
                // border or a middle squeezed to nothing.
                if (sr.w > 0 && sr.h > 0 && dr.w > 0 && dr.h > 0) SDL_BlitScaled(src, &sr, target, &dr);
            }
        SDL_SetSurfaceBlendMode(src, old);
        e.source = std::weak_ptr<Texture>();
        e.tex = MakeTexture(renderer, target);
        SDL_FreeSurface(target);
        return e.tex;
    }

    // Returns the label's rendered text, reusing the entry while its layout, pixel size and colour
    // are unchanged. Null when there is no font or a surface or texture cannot be made.
    SDL_Texture* LabelTexture(UILabel* l, LabelEntry& e, int px) {
        const auto& lines = l->Lines();
        Color base = l->color;
        // Opacity is left out of the picture and of its key and applied when drawing, so a fading
        // label is not rendered again each frame.
        base.a = 1;
        uint32_t key = Pack(base);
        // The label itself must match too: a new label may take a destroyed one's address.
        if (e.tex && e.label.Get() == l && e.version == l->LayoutVersion() && e.pixelSize == px && e.colorKey == key) return e.tex;
        // The assignment on the next line overwrites the pointer, so the old texture must be
        // destroyed first.
        if (e.tex) SDL_DestroyTexture(e.tex);
        e = LabelEntry{Ref<UILabel>(l), l->LayoutVersion(), px, key, nullptr, 0, 0, frame};
        TTF_Font* face = Font::Face(px);
        if (!face) return nullptr;
        // Converts layout units to pixels: a printed size of 20 rendered at 30 pixels gives 1.5,
        // which scales line widths, segment offsets and extra spacing.
        float k = static_cast<float>(px) / static_cast<float>(std::max(1, l->PrintedFontSize()));
        float lineH = static_cast<float>(TTF_FontLineSkip(face)) + l->spacingY * k;
        float blockW = l->MeasuredWidth() * k;
        // Text beyond 4096 px either way is cut rather than asking for a giant picture.
        int w = std::clamp(static_cast<int>(std::ceil(blockW)) + 2, 1, 4096);
        int h = std::clamp(static_cast<int>(std::ceil(lineH * static_cast<float>(lines.size()))), 1, 4096);
        SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!target) return nullptr;
        SDL_FillRect(target, nullptr, 0);
        float align = l->alignment == UILabel::Alignment::Left     ? 0
                      : l->alignment == UILabel::Alignment::Center ? 0.5f
                      : l->alignment == UILabel::Alignment::Right  ? 1
                                                                   : l->pivot.x;
        for (size_t i = 0; i < lines.size(); ++i) {
            // Lines shorter than the block are shifted by their alignment: a line of 120 in a
            // block of 200, centred, starts at 40.
            float lx = (blockW - lines[i].width * k) * align;
            for (const auto& seg : lines[i].segments) {
                if (seg.text.empty()) continue;
                // A segment's own colour replaces the label's, and its alpha goes into the picture
                // too.
                Color c = seg.color ? *seg.color : base;
                SDL_Surface* glyphs = TTF_RenderUTF8_Blended(face, seg.text.c_str(), SDL_Color{To8(c.r), To8(c.g), To8(c.b), To8(c.a)});
                if (!glyphs) continue;
                // Copies the glyphs' alpha as it is; blending onto the empty target would alter
                // the smoothed edges.
                SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
                SDL_Rect at{static_cast<int>(std::lround(lx + seg.x * k)), static_cast<int>(std::lround(lineH * static_cast<float>(i))), glyphs->w, glyphs->h};
                SDL_BlitSurface(glyphs, nullptr, target, &at);
                SDL_FreeSurface(glyphs);
            }
        }
        e.tex = MakeTexture(renderer, target);
        SDL_FreeSurface(target);
        e.w = w;
        e.h = h;
        return e.tex;
    }

    // The label's picture and where it goes; null when there is nothing to show.
    SDL_Texture* PrepareLabel(UILabel* l, SDL_FRect& dst) {
        // Render calls this once to measure the label and DrawLabel again to paint it; the second
        // call finds the picture in the cache.
        if (l->GetText().empty()) return nullptr;
        float k = PxPerUnit() * l->GetNode()->WorldScale().y;
        // Text is rendered at its final pixel size rather than scaled afterwards, so a label whose
        // scale is animated gets a new picture whenever the rounded size changes.
        int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(l->PrintedFontSize()) * k)));
        LabelEntry& e = labels[l];
        e.lastFrame = frame;
        SDL_Texture* tex = LabelTexture(l, e, px);
        e.lastFrame = frame;
        if (!tex) return nullptr;
        SDL_FRect r = ToScreen(l->WorldRect());
        float bw = static_cast<float>(e.w), bh = static_cast<float>(e.h);
        float align = l->alignment == UILabel::Alignment::Left     ? 0
                      : l->alignment == UILabel::Alignment::Center ? 0.5f
                      : l->alignment == UILabel::Alignment::Right  ? 1
                                                                   : l->pivot.x;
        float valign = l->pivot.y >= 0.99f ? 0 : l->pivot.y <= 0.01f ? 1 : 0.5f;  // top, bottom, centre
        // Places the picture in the widget's rectangle: a rectangle at 100, 300 wide, centres a
        // picture 200 wide at 150. Whole pixels keep the text from being resampled.
        dst = SDL_FRect{std::round(r.x + (r.w - bw) * align), std::round(r.y + (r.h - bh) * valign), bw, bh};
        return tex;
    }

    void DrawLabel(UILabel* l, float alpha) {
        SDL_FRect dst;
        SDL_Texture* tex = PrepareLabel(l, dst);
        if (!tex) return;
        // Only alpha is set, since the text colours are already in the picture.
        SDL_SetTextureAlphaMod(tex, To8(alpha));
        Copy(tex, SDL_Rect{0, 0, static_cast<int>(dst.w), static_cast<int>(dst.h)}, dst);
    }

    // Runs after the draws of a painted frame, so whatever the frame used has a fresh stamp
    // however many frames were skipped before it.
    void Purge() {
        for (auto it = labels.begin(); it != labels.end();) {
            // Render stamps visible labels on every call, even when it then skips painting, so a
            // label can be dropped soon after it disappears.
            if (!it->second.label || frame - it->second.lastFrame > 1) {
                if (it->second.tex) SDL_DestroyTexture(it->second.tex);
                it = labels.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = sliced.begin(); it != sliced.end();) {
            // Sliced pictures go by age alone, as their `source` is left empty.
            if (frame - it->second.lastFrame > 120) {
                if (it->second.tex) SDL_DestroyTexture(it->second.tex);
                it = sliced.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = scaled.begin(); it != scaled.end();) {
            // A short life, because a moving cut or a changing size can leave a new entry behind
            // with each frame.
            if (it->second.source.expired() || frame - it->second.lastFrame > 2) {
                if (it->second.tex) SDL_DestroyTexture(it->second.tex);
                it = scaled.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.source.expired() || frame - it->second.lastFrame > 600) {
                if (it->second.tex) SDL_DestroyTexture(it->second.tex);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }
};

SDLRenderer::SDLRenderer() : m(std::make_unique<Impl>()) {}

SDLRenderer::~SDLRenderer() { Close(); }

// Textures go before their renderer, and the renderer before the surface or window it draws to.
// Pointers are nulled and caches emptied, so a repeated call, such as the destructor's, has
// nothing left to release.
void SDLRenderer::Close() {
    auto release = [](auto& cache) {
        for (auto& [id, e] : cache)
            if (e.tex) SDL_DestroyTexture(e.tex);
        cache.clear();
    };
    release(m->labels);
    release(m->textures);
    release(m->sliced);
    release(m->scaled);
    if (m->renderer) SDL_DestroyRenderer(m->renderer);
    if (m->surface) SDL_FreeSurface(m->surface);
    if (m->window) SDL_DestroyWindow(m->window);
    m->renderer = nullptr;
    m->surface = nullptr;
    m->window = nullptr;
}

SDL_Window* SDLRenderer::Window() const { return m->window; }
int SDLRenderer::FramesDrawn() const { return m->drawn; }
int SDLRenderer::WidgetsDrawn() const { return m->widgetsDrawn; }
// Makes the next Render paint even if its signature is unchanged.
void SDLRenderer::Invalidate() { m->invalid = true; }

bool SDLRenderer::Open(const Options& o) {
    m->headless = o.headless;
    // The driver hint is read when the video system starts, so it must be set before the
    // initialisation below.
    if (o.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error("SDLRenderer::Open", std::string("SDL video: ") + SDL_GetError());
        return false;
    }
    IMG_Init(IMG_INIT_PNG);
    float scale = o.windowScale;
    if (o.headless) {
        if (scale <= 0) scale = 1;
    } else if (scale <= 0) {
        SDL_Rect usable{0, 0, 720, 1280};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 720, 1280};
        // Fits the window into 92 percent of the usable screen without enlarging it. For 1920 by
        // 1000 usable pixels the height decides: 920 / 1280 = 0.71875, giving a window of 518 by
        // 920.
        scale = std::min({1.0f, static_cast<float>(usable.h) * 0.92f / 1280.0f, static_cast<float>(usable.w) * 0.92f / 720.0f});
    }
    // The floors of 90 and 160 equal a scale of one eighth, so a tiny scale keeps the same
    // proportions.
    m->width = std::max(90, static_cast<int>(std::lround(720 * scale)));
    m->height = std::max(160, static_cast<int>(std::lround(1280 * scale)));
    if (o.headless) {
        // ARGB8888 has SDL's fastest blending blitters.
        m->surface = SDL_CreateRGBSurfaceWithFormat(0, m->width, m->height, 32, SDL_PIXELFORMAT_ARGB8888);
        m->renderer = m->surface ? SDL_CreateSoftwareRenderer(m->surface) : nullptr;
    } else {
        m->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m->width, m->height, SDL_WINDOW_SHOWN);
        if (m->window) {
            // When no accelerated renderer can be had, the software one is tried before giving up.
            m->renderer = SDL_CreateRenderer(m->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            if (!m->renderer) m->renderer = SDL_CreateRenderer(m->window, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    // A surface or window made before the failure stays in Impl until Close releases it.
    if (!m->renderer) {
        Log::Error("SDLRenderer::Open", std::string("no renderer: ") + SDL_GetError());
        return false;
    }
    // SDL reads this hint as each texture is created, so it has to be set before the first upload.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // ToScreen flips the engine's coordinates with this renderer's height, so both must work with
    // the same size.
    Engine::Get().SetScreenSize({static_cast<float>(m->width), static_cast<float>(m->height)});
    return true;
}

// Returns true when a frame was painted, and false when there is no renderer or nothing changed.
bool SDLRenderer::Render() {
    if (!m->renderer) return false;
    m->items.clear();
    int order = 0;
    for (const auto& root : Engine::Get().Roots()) m->Collect(root.get(), 0, false, SDL_Rect{}, order);
    // Panel depth outranks widget depth, so no widget depth can lift a widget above a
    // deeper-numbered panel. Tree order settles the rest.
    std::stable_sort(m->items.begin(), m->items.end(), [](const Item& a, const Item& b) {
        if (a.panelDepth != b.panelDepth) return a.panelDepth < b.panelDepth;
        if (a.widget->depth != b.widget->depth) return a.widget->depth < b.widget->depth;
        return a.order < b.order;
    });

    // What each widget would draw, and the frame's signature.
    ++m->frame;
    const SDL_Rect screen{0, 0, m->width, m->height};
    Signature sig;
    sig.Add(screen);
    m->draws.clear();
    for (const Item& it : m->items) {
        UIWidget* w = it.widget;
        float alpha = w->FinalAlpha();
        // Skipped widgets add nothing to the signature, so one that fades out or returns changes
        // it and causes a redraw.
        if (alpha <= 0.001f) continue;
        SDL_Rect clip = screen;
        if (it.clipped && !SDL_IntersectRect(&it.clip, &screen, &clip)) continue;
        // Widgets wholly outside the clip (list items scrolled away) cost nothing.
        SDL_FRect r = m->ToScreen(w->WorldRect());
        float angle = w->GetNode()->localRotation.z;
        bool rotated = angle != 0;
        // A turned widget can reach outside its upright rectangle, so this test does not apply to
        // it.
        if (!rotated && (r.x >= clip.x + clip.w || r.y >= clip.y + clip.h || r.x + r.w <= clip.x || r.y + r.h <= clip.y)) continue;
        Draw d{Draw::Kind::Fill, w, alpha, clip, Intersect(Outer(r), clip), {}, false, false};
        uint8_t a8 = To8(alpha);
        sig.Add(static_cast<const void*>(w));
        sig.Add(r);
        sig.Add(clip);
        sig.Add(angle);
        // The packed colour takes 32 bits and the final alpha the 8 below them, so a change in
        // either shows in the signature.
        sig.Add(uint64_t{Pack(w->color)} << 8 | a8);
        bool opaque = false;
        if (auto* l = dynamic_cast<UILabel*>(w)) {
            d.kind = Draw::Kind::Label;
            m->clip = clip;
            SDL_FRect dst{0, 0, 0, 0};
            // This may render the text already. A label with no text or no usable font is not
            // drawn.
            if (!m->PrepareLabel(l, dst)) continue;
            // The text picture can be larger than the widget's rectangle, so the bounds come from
            // the picture.
            d.bounds = Intersect(Outer(dst), clip);
            sig.Add(dst);
            sig.Add(l->LayoutVersion());
            sig.Add(std::string_view(l->GetText()));
        } else if (auto* s = dynamic_cast<UISprite*>(w)) {
            d.kind = Draw::Kind::Sprite;
            const UISpriteData* data = s->GetSpriteData();
            if (!data) continue;
            sig.Add(static_cast<const void*>(data));
            sig.Add(s->atlas && s->atlas->texture ? s->atlas->texture->Id() : 0);
            // Type, fill direction and inversion sit in separate bit ranges of one value, so a
            // change to one is not mistaken for another.
            sig.Add(static_cast<uint64_t>(s->type) << 8 | static_cast<uint64_t>(s->fillDirection) << 4 | (s->invert ? 1 : 0));
            sig.Add(s->fillAmount);
            sig.Add(s->GetNode()->WorldScale().x);
            // Only a solid sprite can count as cover; one drawn from an atlas may have transparent
            // pixels.
            opaque = data->solid && s->type != UISprite::Type::Filled && a8 == 255;
        } else if (auto* t = dynamic_cast<UITexture*>(w)) {
            d.kind = Draw::Kind::Texture;
            const Texture* pic = t->mainTexture.get();
            if (!pic || !pic->Surface()) continue;
            sig.Add(pic->Id());
            opaque = a8 == 255 && (pic->IsUniform() ? (pic->UniformColor() & 0xFF) == 0xFF : pic->IsOpaque());
        } else if (w->fill) {
            opaque = a8 == 255;
        } else {
            continue;
        }
        // The cover uses Inner, not Outer: a pixel that might be left unpainted must not hide what
        // lies beneath it.
        if (opaque && !rotated) {
            d.cover = Intersect(Inner(r), clip);
            d.covers = d.cover.w > 0 && d.cover.h > 0;
        }
        m->draws.push_back(d);
    }
    // The previous picture still stands, so painting, presenting and purging are all skipped.
    if (!m->invalid && sig.h == m->lastSignature) return false;
    m->invalid = false;
    m->lastSignature = sig.h;

    // Hidden: whatever lies wholly under an opaque widget drawn above it.
    m->covers.clear();
    bool screenCovered = false;
    // Runs from the topmost draw down, so `covers` holds only rectangles that lie above the draw
    // being tested.
    for (auto it = m->draws.rbegin(); it != m->draws.rend(); ++it) {
        for (const SDL_Rect& c : m->covers)
            if (Contains(c, it->bounds)) {
                it->hidden = true;
                break;
            }
        // A hidden draw adds no cover, as its area already lies inside another one.
        if (it->hidden || !it->covers) continue;
        screenCovered = screenCovered || Contains(it->cover, screen);
        // At most eight covers are kept, so each draw needs few tests. When full, a larger cover
        // replaces the smallest; losing one only means painting something that could have been
        // skipped.
        if (m->covers.size() < 8) {
            m->covers.push_back(it->cover);
        } else {
            auto smallest = std::min_element(m->covers.begin(), m->covers.end(), [](const SDL_Rect& a, const SDL_Rect& b) { return a.w * a.h < b.w * b.h; });
            if (smallest->w * smallest->h < it->cover.w * it->cover.h) *smallest = it->cover;
        }
    }

    ++m->drawn;
    SDL_RenderSetClipRect(m->renderer, nullptr);
    // In headless mode the clear is wasted when an opaque widget fills the screen. A window is
    // cleared regardless, because its back buffer's contents are undefined after presenting.
    if (!screenCovered || m->window) {
        SDL_SetRenderDrawBlendMode(m->renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(m->renderer, 0x1B, 0x1D, 0x33, 0xFF);
        SDL_RenderClear(m->renderer);
    }
    m->widgetsDrawn = 0;
    for (const Draw& d : m->draws) {
        if (d.hidden) continue;
        ++m->widgetsDrawn;
        // Both clips are needed: Copy and the direct blending read this one, while SDL applies the
        // one set on the next line.
        m->clip = d.clip;
        SDL_RenderSetClipRect(m->renderer, &d.clip);
        switch (d.kind) {
            // The static casts hold because each kind was set after a successful dynamic_cast to
            // that type.
            case Draw::Kind::Label: m->DrawLabel(static_cast<UILabel*>(d.widget), d.alpha); break;
            case Draw::Kind::Sprite: m->DrawSprite(static_cast<UISprite*>(d.widget), d.alpha); break;
            case Draw::Kind::Texture: m->DrawTexture(static_cast<UITexture*>(d.widget), d.alpha); break;
            case Draw::Kind::Fill: m->Fill(d.widget->color, d.alpha, m->ToScreen(d.widget->WorldRect())); break;
        }
    }
    SDL_RenderSetClipRect(m->renderer, nullptr);
    // Pushes queued draws out, so the headless surface holds the finished frame when Render
    // returns.
    SDL_RenderFlush(m->renderer);
    m->Purge();
    if (m->window) SDL_RenderPresent(m->renderer);
    return true;
}

bool SDLRenderer::SaveScreenshot(const std::string& path) {
    if (!m->renderer) return false;
    if (m->window) {
        // A window's back buffer is not kept between frames: draw the frame again to read it.
        m->invalid = true;
        Render();
    }
    // In headless mode the surface still holds the last painted frame, so it is saved directly.
    SDL_Surface* shot = m->surface;
    bool owned = false;
    if (!shot) {
        shot = SDL_CreateRGBSurfaceWithFormat(0, m->width, m->height, 32, SDL_PIXELFORMAT_RGBA32);
        if (!shot || SDL_RenderReadPixels(m->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) != 0) {
            if (shot) SDL_FreeSurface(shot);
            Log::Error("SDLRenderer::SaveScreenshot", std::string("cannot read the frame: ") + SDL_GetError());
            return false;
        }
        owned = true;
    }
    bool ok = IMG_SavePNG(shot, path.c_str()) == 0;
    if (!ok) Log::Error("SDLRenderer::SaveScreenshot", "cannot write " + path + ": " + IMG_GetError());
    // Only the temporary copy is freed here; the headless surface belongs to Impl and is still
    // drawn to.
    if (owned) SDL_FreeSurface(shot);
    return ok;
}
