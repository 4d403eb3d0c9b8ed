#pragma once
#include "engine/meta/Math.h"

#include <cstdint>
#include <deque>
#include <string>

// The input of one frame. Pointer positions are in device pixels with the origin at the
// bottom-left corner and y going up, so UI conversions read the same on every platform.
struct InputFrame {
    bool pointerDown = false;  // the primary button or touch went down this frame
    bool pointerUp = false;    // ... and was released this frame
    bool pointerHeld = false;
    Vector2 pointerPosition;
    bool backKeyDown = false;   // the device back key (Escape on desktop)
    bool leftArrowDown = false;
    std::string text;           // text typed this frame, UTF-8
    std::string composition;    // text being composed (Hangul input), not yet committed
    bool backspace = false;
    bool enter = false;
    float wheel = 0;            // mouse-wheel steps this frame, positive away from the reader

    // Clears what lasts one frame; position and held state carry over.
    void BeginFrame() {
        pointerDown = pointerUp = backKeyDown = leftArrowDown = backspace = enter = false;
        wheel = 0;
        text.clear();
    }
};

// Feeds a frame's input: the SDL window in play, a script in tests and automation.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void Poll(InputFrame& frame) = 0;
};

// Input scripted frame by frame. Each queued step is applied on one frame, in order.
class ScriptedInput final : public InputSource {
public:
    struct Step {
        enum class Kind { Press, Release, Move, Back, LeftArrow, Text, Idle, Wheel } kind = Kind::Idle;
        Vector2 position;
        std::string text;
        float wheel = 0;
    };
    // A press on one frame and the release on the next.
    void Tap(Vector2 devicePos);
    void Press(Vector2 devicePos);
    void Release(Vector2 devicePos);
    // Moves the pointer (held or not) without a press or release: a drag between the two.
    void Move(Vector2 devicePos);
    void Back();
    // Mouse-wheel steps with the pointer at `devicePos` (positive away from the reader).
    void Wheel(Vector2 devicePos, float steps);
    void LeftArrow();
    void Type(std::string utf8);
    void Idle(int frames = 1);
    bool Empty() const { return m_Steps.empty(); }
    size_t Pending() const { return m_Steps.size(); }
    void Poll(InputFrame& frame) override;

private:
    std::deque<Step> m_Steps;
};
