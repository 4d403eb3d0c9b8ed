#pragma once
#include "engine/Engine.h"

#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

// Draws the active widgets in panel-depth, then widget-depth order with SDL2: into a portrait
// window, or (headless) with the software renderer into a surface, so screenshots need no
// display. The 720 x 1280 design area is scaled to the window; Open sets the engine's screen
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
    void Render() override;
    // PNG of the last frame drawn.
    bool SaveScreenshot(const std::string& path);
    SDL_Window* Window() const;
    int FramesDrawn() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
