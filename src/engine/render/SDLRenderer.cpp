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
#include <unordered_map>

namespace {
struct Item {
    UIWidget* widget;
    int panelDepth;
    int order;
    bool clipped;
    SDL_Rect clip;
};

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
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, argb);
    SDL_FreeSurface(argb);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

uint8_t To8(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
uint32_t Pack(const Color& c) { return (To8(c.r) << 24) | (To8(c.g) << 16) | (To8(c.b) << 8) | To8(c.a); }
}  // namespace

struct SDLRenderer::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;
    bool headless = true;
    int width = 720, height = 1280;
    int frame = 0;
    std::unordered_map<uint64_t, TexEntry> textures;
    std::unordered_map<const UILabel*, LabelEntry> labels;
    std::unordered_map<std::string, SlicedEntry> sliced;
    std::vector<Item> items;

    float PxPerUnit() const { return static_cast<float>(width) / Engine::Get().ViewSize().x; }

    SDL_FRect ToScreen(const Rect& r) const {
        Vector2 a = Engine::Get().WorldToScreen({r.x, r.y});
        Vector2 b = Engine::Get().WorldToScreen({r.x + r.w, r.y + r.h});
        return {a.x, static_cast<float>(height) - b.y, b.x - a.x, b.y - a.y};
    }

    SDL_Rect clip{0, 0, 0, 0};  // the clip of the item being drawn (the screen when none)

    // Copies with the destination cut to the clip first: the software renderer would
    // otherwise scale into a buffer the size of the whole destination.
    void Copy(SDL_Texture* tex, const SDL_Rect& src, SDL_FRect dst, double angle = 0) {
        if (dst.w <= 0 || dst.h <= 0 || src.w <= 0 || src.h <= 0) return;
        if (angle != 0) {
            SDL_RenderCopyExF(renderer, tex, &src, &dst, angle, nullptr, SDL_FLIP_NONE);
            return;
        }
        float x0 = std::max(dst.x, static_cast<float>(clip.x)), y0 = std::max(dst.y, static_cast<float>(clip.y));
        float x1 = std::min(dst.x + dst.w, static_cast<float>(clip.x + clip.w)), y1 = std::min(dst.y + dst.h, static_cast<float>(clip.y + clip.h));
        if (x1 <= x0 || y1 <= y0) return;
        float sx = src.w / dst.w, sy = src.h / dst.h;
        SDL_FRect fsrc{src.x + (x0 - dst.x) * sx, src.y + (y0 - dst.y) * sy, (x1 - x0) * sx, (y1 - y0) * sy};
        SDL_Rect isrc{static_cast<int>(std::floor(fsrc.x)), static_cast<int>(std::floor(fsrc.y)),
                      std::max(1, static_cast<int>(std::ceil(fsrc.x + fsrc.w)) - static_cast<int>(std::floor(fsrc.x))),
                      std::max(1, static_cast<int>(std::ceil(fsrc.y + fsrc.h)) - static_cast<int>(std::floor(fsrc.y)))};
        SDL_FRect out{x0, y0, x1 - x0, y1 - y0};
        SDL_RenderCopyF(renderer, tex, &isrc, &out);
    }

    void Fill(const Color& c, float alpha, SDL_FRect dst) {
        SDL_SetRenderDrawColor(renderer, To8(c.r), To8(c.g), To8(c.b), To8(alpha));
        SDL_RenderFillRectF(renderer, &dst);
    }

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

    void Collect(Node* n, int panelDepth, bool clipped, SDL_Rect clip, int& order) {
        if (!n->ActiveSelf() || n->IsDestroyed()) return;
        if (auto* p = n->GetComponent<UIPanel>()) {
            panelDepth = p->depth;
            if (p->clipping) {
                Vector3 o = n->WorldPosition();
                Vector3 s = n->WorldScale();
                Rect world{o.x + (p->clipOffset.x - p->clipSize.x * 0.5f) * s.x, o.y + (p->clipOffset.y - p->clipSize.y * 0.5f) * s.y,
                           p->clipSize.x * s.x, p->clipSize.y * s.y};
                SDL_FRect f = ToScreen(world);
                SDL_Rect r{static_cast<int>(std::floor(f.x)), static_cast<int>(std::floor(f.y)), static_cast<int>(std::ceil(f.w)),
                           static_cast<int>(std::ceil(f.h))};
                if (clipped) {
                    SDL_Rect inter;
                    if (!SDL_IntersectRect(&clip, &r, &inter)) inter = {0, 0, 0, 0};
                    r = inter;
                }
                clip = r;
                clipped = true;
            }
        }
        for (const auto& c : n->Components()) {
            auto* w = dynamic_cast<UIWidget*>(c.get());
            if (w && w->IsEnabled() && !w->IsDestroyed()) items.push_back({w, panelDepth, order++, clipped, clip});
        }
        for (size_t i = 0; i < n->ChildCount(); ++i) Collect(n->GetChild(i), panelDepth, clipped, clip, order);
    }

    void DrawSprite(UISprite* s, float alpha) {
        const UISpriteData* d = s->GetSpriteData();
        if (!d || !s->atlas) return;
        if (d->solid && s->type != UISprite::Type::Filled) {
            Fill(s->color, alpha, ToScreen(s->WorldRect()));
            return;
        }
        SDL_Texture* tex = Upload(s->atlas->texture);
        if (!tex) return;
        SDL_SetTextureColorMod(tex, To8(s->color.r), To8(s->color.g), To8(s->color.b));
        SDL_SetTextureAlphaMod(tex, To8(alpha));
        SDL_FRect dst = ToScreen(s->WorldRect());
        SDL_Rect src{d->x, d->y, d->width, d->height};
        if (s->type == UISprite::Type::Filled) {
            float f = std::clamp(s->fillAmount, 0.0f, 1.0f);
            if (s->fillDirection == UISprite::FillDirection::Horizontal) {
                int sw = static_cast<int>(std::lround(d->width * f));
                if (s->invert) {
                    src.x += d->width - sw;
                    dst.x += dst.w * (1 - f);
                }
                src.w = sw;
                dst.w *= f;
            } else {
                int sh = static_cast<int>(std::lround(d->height * f));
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
        if (s->type == UISprite::Type::Sliced && (d->borderLeft || d->borderRight || d->borderTop || d->borderBottom)) {
            float k = PxPerUnit() * s->GetNode()->WorldScale().x;
            int w = static_cast<int>(std::lround(dst.w)), h = static_cast<int>(std::lround(dst.h));
            if (SDL_Texture* composed = Sliced(*s->atlas->texture, *d, w, h, k)) {
                SDL_SetTextureColorMod(composed, To8(s->color.r), To8(s->color.g), To8(s->color.b));
                SDL_SetTextureAlphaMod(composed, To8(alpha));
                Copy(composed, SDL_Rect{0, 0, w, h}, SDL_FRect{std::round(dst.x), std::round(dst.y), static_cast<float>(w), static_cast<float>(h)});
            }
            return;
        }
        Copy(tex, src, dst, -s->GetNode()->localRotation.z);
    }

    void DrawTexture(UITexture* t, float alpha) {
        SDL_Texture* tex = Upload(t->mainTexture);
        if (!tex) return;
        SDL_SetTextureColorMod(tex, To8(t->color.r), To8(t->color.g), To8(t->color.b));
        SDL_SetTextureAlphaMod(tex, To8(alpha));
        Copy(tex, SDL_Rect{0, 0, t->mainTexture->Width(), t->mainTexture->Height()}, ToScreen(t->WorldRect()));
    }

    SDL_Texture* Sliced(const Texture& sheet, const UISpriteData& d, int w, int h, float k) {
        if (w <= 0 || h <= 0 || w > 4096 || h > 4096 || !sheet.Surface()) return nullptr;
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
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
        float bl = d.borderLeft * k, br = d.borderRight * k, bt = d.borderTop * k, bb = d.borderBottom * k;
        float scale = std::min({1.0f, w / std::max(1.0f, bl + br), h / std::max(1.0f, bt + bb)});
        int il = static_cast<int>(std::lround(bl * scale)), ir = static_cast<int>(std::lround(br * scale));
        int it = static_cast<int>(std::lround(bt * scale)), ib = static_cast<int>(std::lround(bb * scale));
        int sx[4] = {d.x, d.x + d.borderLeft, d.x + d.width - d.borderRight, d.x + d.width};
        int sy[4] = {d.y, d.y + d.borderTop, d.y + d.height - d.borderBottom, d.y + d.height};
        int dx[4] = {0, il, w - ir, w};
        int dy[4] = {0, it, h - ib, h};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                SDL_Rect sr{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
                SDL_Rect dr{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
                if (sr.w > 0 && sr.h > 0 && dr.w > 0 && dr.h > 0) SDL_BlitScaled(src, &sr, target, &dr);
            }
        SDL_SetSurfaceBlendMode(src, old);
        e.source = std::weak_ptr<Texture>();
        e.tex = MakeTexture(renderer, target);
        SDL_FreeSurface(target);
        return e.tex;
    }

    SDL_Texture* LabelTexture(UILabel* l, LabelEntry& e, int px) {
        const auto& lines = l->Lines();
        Color base = l->color;
        base.a = 1;
        uint32_t key = Pack(base);
        // The label itself must match too: a new label may take a destroyed one's address.
        if (e.tex && e.label.Get() == l && e.version == l->LayoutVersion() && e.pixelSize == px && e.colorKey == key) return e.tex;
        if (e.tex) SDL_DestroyTexture(e.tex);
        e = LabelEntry{Ref<UILabel>(l), l->LayoutVersion(), px, key, nullptr, 0, 0, frame};
        TTF_Font* face = Font::Face(px);
        if (!face) return nullptr;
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
            float lx = (blockW - lines[i].width * k) * align;
            for (const auto& seg : lines[i].segments) {
                if (seg.text.empty()) continue;
                Color c = seg.color ? *seg.color : base;
                SDL_Surface* glyphs = TTF_RenderUTF8_Blended(face, seg.text.c_str(), SDL_Color{To8(c.r), To8(c.g), To8(c.b), To8(c.a)});
                if (!glyphs) continue;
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

    void DrawLabel(UILabel* l, float alpha) {
        if (l->GetText().empty()) return;
        float k = PxPerUnit() * l->GetNode()->WorldScale().y;
        int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(l->PrintedFontSize()) * k)));
        LabelEntry& e = labels[l];
        e.lastFrame = frame;
        SDL_Texture* tex = LabelTexture(l, e, px);
        e.lastFrame = frame;
        if (!tex) return;
        SDL_SetTextureAlphaMod(tex, To8(alpha));
        SDL_FRect r = ToScreen(l->WorldRect());
        float bw = static_cast<float>(e.w), bh = static_cast<float>(e.h);
        float align = l->alignment == UILabel::Alignment::Left     ? 0
                      : l->alignment == UILabel::Alignment::Center ? 0.5f
                      : l->alignment == UILabel::Alignment::Right  ? 1
                                                                   : l->pivot.x;
        float valign = l->pivot.y >= 0.99f ? 0 : l->pivot.y <= 0.01f ? 1 : 0.5f;  // top, bottom, centre
        SDL_FRect dst{std::round(r.x + (r.w - bw) * align), std::round(r.y + (r.h - bh) * valign), bw, bh};
        Copy(tex, SDL_Rect{0, 0, e.w, e.h}, dst);
    }

    void Purge() {
        for (auto it = labels.begin(); it != labels.end();) {
            if (!it->second.label || frame - it->second.lastFrame > 1) {
                if (it->second.tex) SDL_DestroyTexture(it->second.tex);
                it = labels.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = sliced.begin(); it != sliced.end();) {
            if (frame - it->second.lastFrame > 120) {
                if (it->second.tex) SDL_DestroyTexture(it->second.tex);
                it = sliced.erase(it);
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

SDLRenderer::~SDLRenderer() {
    for (auto& [id, e] : m->labels)
        if (e.tex) SDL_DestroyTexture(e.tex);
    for (auto& [id, e] : m->textures)
        if (e.tex) SDL_DestroyTexture(e.tex);
    for (auto& [id, e] : m->sliced)
        if (e.tex) SDL_DestroyTexture(e.tex);
    if (m->renderer) SDL_DestroyRenderer(m->renderer);
    if (m->surface) SDL_FreeSurface(m->surface);
    if (m->window) SDL_DestroyWindow(m->window);
}

SDL_Window* SDLRenderer::Window() const { return m->window; }
int SDLRenderer::FramesDrawn() const { return m->frame; }

bool SDLRenderer::Open(const Options& o) {
    m->headless = o.headless;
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
        scale = std::min({1.0f, static_cast<float>(usable.h) * 0.92f / 1280.0f, static_cast<float>(usable.w) * 0.92f / 720.0f});
    }
    m->width = std::max(90, static_cast<int>(std::lround(720 * scale)));
    m->height = std::max(160, static_cast<int>(std::lround(1280 * scale)));
    if (o.headless) {
        // ARGB8888 has SDL's fastest blending blitters.
        m->surface = SDL_CreateRGBSurfaceWithFormat(0, m->width, m->height, 32, SDL_PIXELFORMAT_ARGB8888);
        m->renderer = m->surface ? SDL_CreateSoftwareRenderer(m->surface) : nullptr;
    } else {
        m->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m->width, m->height, SDL_WINDOW_SHOWN);
        if (m->window) {
            m->renderer = SDL_CreateRenderer(m->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            if (!m->renderer) m->renderer = SDL_CreateRenderer(m->window, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (!m->renderer) {
        Log::Error("SDLRenderer::Open", std::string("no renderer: ") + SDL_GetError());
        return false;
    }
    SDL_SetRenderDrawBlendMode(m->renderer, SDL_BLENDMODE_BLEND);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    Engine::Get().SetScreenSize({static_cast<float>(m->width), static_cast<float>(m->height)});
    return true;
}

void SDLRenderer::Render() {
    if (!m->renderer) return;
    ++m->frame;
    SDL_SetRenderDrawColor(m->renderer, 0x1B, 0x1D, 0x33, 0xFF);
    SDL_RenderSetClipRect(m->renderer, nullptr);
    SDL_RenderClear(m->renderer);
    m->items.clear();
    int order = 0;
    for (const auto& root : Engine::Get().Roots()) m->Collect(root.get(), 0, false, SDL_Rect{}, order);
    std::stable_sort(m->items.begin(), m->items.end(), [](const Item& a, const Item& b) {
        if (a.panelDepth != b.panelDepth) return a.panelDepth < b.panelDepth;
        if (a.widget->depth != b.widget->depth) return a.widget->depth < b.widget->depth;
        return a.order < b.order;
    });
    for (const Item& it : m->items) {
        float alpha = it.widget->FinalAlpha();
        if (alpha <= 0.001f) continue;
        SDL_Rect screen{0, 0, m->width, m->height};
        SDL_Rect clip = screen;
        if (it.clipped && !SDL_IntersectRect(&it.clip, &screen, &clip)) continue;
        // Widgets wholly outside the clip (list items scrolled away) cost nothing.
        SDL_FRect r = m->ToScreen(it.widget->WorldRect());
        bool rotated = it.widget->GetNode()->localRotation.z != 0;
        if (!rotated && (r.x >= clip.x + clip.w || r.y >= clip.y + clip.h || r.x + r.w <= clip.x || r.y + r.h <= clip.y)) continue;
        m->clip = clip;
        SDL_RenderSetClipRect(m->renderer, &clip);
        if (auto* l = dynamic_cast<UILabel*>(it.widget)) m->DrawLabel(l, alpha);
        else if (auto* s = dynamic_cast<UISprite*>(it.widget)) m->DrawSprite(s, alpha);
        else if (auto* t = dynamic_cast<UITexture*>(it.widget)) m->DrawTexture(t, alpha);
        else if (it.widget->fill) m->Fill(it.widget->color, alpha, m->ToScreen(it.widget->WorldRect()));
    }
    SDL_RenderSetClipRect(m->renderer, nullptr);
    m->Purge();
    if (m->window) SDL_RenderPresent(m->renderer);
}

bool SDLRenderer::SaveScreenshot(const std::string& path) {
    if (!m->renderer) return false;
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
    if (owned) SDL_FreeSurface(shot);
    return ok;
}
