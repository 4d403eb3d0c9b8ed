/*
 * Drains SDL's event queue into one InputFrame, and passes quit, focus and redraw events straight
 * to the Engine. Several events in one poll add up: a press and release together leave both
 * pointerDown and pointerUp set, with pointerHeld false.
 */
#include "engine/render/SDLInputSource.h"

#include "engine/Engine.h"

#include <SDL2/SDL.h>

void SDLInputSource::Poll(InputFrame& f) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT: Engine::Get().RequestQuit(); break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.button != SDL_BUTTON_LEFT) break;
                f.pointerDown = f.pointerHeld = true;
                // SDL counts y down from the top while the frame counts up from the bottom: with a
                // height of 1280, an event at y 100 becomes 1180.
                f.pointerPosition = {static_cast<float>(ev.button.x), static_cast<float>(m_nHeight - ev.button.y)};
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.button != SDL_BUTTON_LEFT) break;
                f.pointerUp = true;
                f.pointerHeld = false;
                f.pointerPosition = {static_cast<float>(ev.button.x), static_cast<float>(m_nHeight - ev.button.y)};
                break;
            // A flipped wheel reports the opposite sign, so it is negated to give one direction on
            // all systems.
            case SDL_MOUSEWHEEL: f.wheel += static_cast<float>(ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y); break;
            case SDL_MOUSEMOTION: f.pointerPosition = {static_cast<float>(ev.motion.x), static_cast<float>(m_nHeight - ev.motion.y)}; break;
            case SDL_KEYDOWN:
                if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK) f.backKeyDown = true;
                else if (ev.key.keysym.sym == SDLK_LEFT) f.leftArrowDown = true;
                else if (ev.key.keysym.sym == SDLK_BACKSPACE) f.backspace = true;
                else if (ev.key.keysym.sym == SDLK_RETURN || ev.key.keysym.sym == SDLK_KP_ENTER) f.enter = true;
                break;
            case SDL_TEXTINPUT:
                // Typed text is appended, since one poll may bring several events; committing it
                // ends the composition in progress.
                f.text += ev.text.text;
                f.composition.clear();
                break;
            case SDL_TEXTEDITING: f.composition = ev.edit.text; break;
            case SDL_WINDOWEVENT:
                // An exposed or resized window has lost its pixels although no widget changed, so
                // the frame is invalidated to force a redraw.
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Engine::Get().SetApplicationFocus(true);
                else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Engine::Get().SetApplicationFocus(false);
                else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Engine::Get().InvalidateFrame();
                break;
            default: break;
        }
    }
}
