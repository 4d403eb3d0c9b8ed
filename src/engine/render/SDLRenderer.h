#pragma once
#include "engine/Engine.h"

#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

// Draws the active widgets in panel-depth, then widget-depth order with SDL2: into a portrait
// window, or (headless) with the software renderer into a surface, so screenshots need no
// display. A frame that would show the same pixels as the last is not drawn; widgets wholly
// under an opaque one are skipped; opaque pictures and fills are drawn without blending, and
// one-colour pictures (fades) as colour passes. The 720 x 1280 design area is scaled to the window; Open sets the engine's screen
// size to the drawing surface in pixels.
class SDLRenderer final : public FrameRenderer {
public:
    struct Options {
        bool headless = true;
        float windowScale = 0;  // 0: fit the display (window) or 1 (headless)
        std::string title = "Nightmark";
    };
    SDLRenderer();
    ~SDLRenderer() override;

    // False when SDL cannot give a window or surface (logged).
    bool Open(const Options& options);
    // Frees the window, the renderer and every cached texture; before SDL_Quit, which leaves
    // them dangling. Safe to call twice; the destructor calls it.
    void Close();
    bool Render() override;
    void Invalidate() override;
    // PNG of the last frame drawn.
    bool SaveScreenshot(const std::string& path);
    SDL_Window* Window() const;
    // Frames actually drawn: unchanged frames are not.
    int FramesDrawn() const;
    // Widgets the last drawn frame drew; those wholly under an opaque one are not.
    int WidgetsDrawn() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
