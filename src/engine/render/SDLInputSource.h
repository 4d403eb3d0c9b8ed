#pragma once
#include "engine/Input.h"

// The window's input: mouse as the primary pointer (device pixels, origin bottom-left),
// Escape or the Android back key as back, Left Arrow, typed and composed text (Hangul through
// SDL text input), focus changes and the close button.
class SDLInputSource final : public InputSource {
public:
    explicit SDLInputSource(int screenHeight) : m_nHeight(screenHeight) {}
    void Poll(InputFrame& frame) override;

private:
    int m_nHeight;
};
