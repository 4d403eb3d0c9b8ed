/*
 * Queues scripted input as steps and plays back one per Poll, so a tap takes two frames. Poll sets
 * just what its step touches: clearing the one-frame flags is left to InputFrame::BeginFrame,
 * while position and held state last until a later step changes them. An empty queue leaves the
 * frame as it is.
 */
#include "engine/Input.h"

void ScriptedInput::Tap(Vector2 p) {
    Press(p);
    Release(p);
}
void ScriptedInput::Press(Vector2 p) { m_Steps.push_back({Step::Kind::Press, p, {}}); }
void ScriptedInput::Release(Vector2 p) { m_Steps.push_back({Step::Kind::Release, p, {}}); }
void ScriptedInput::Move(Vector2 p) { m_Steps.push_back({Step::Kind::Move, p, {}}); }
void ScriptedInput::Back() { m_Steps.push_back({Step::Kind::Back, {}, {}}); }
void ScriptedInput::Wheel(Vector2 devicePos, float steps) { m_Steps.push_back({Step::Kind::Wheel, devicePos, {}, steps}); }
void ScriptedInput::LeftArrow() { m_Steps.push_back({Step::Kind::LeftArrow, {}, {}}); }
void ScriptedInput::Type(std::string utf8) { m_Steps.push_back({Step::Kind::Text, {}, std::move(utf8)}); }
void ScriptedInput::Idle(int frames) {
    // A default step is of kind Idle and uses up one frame without input. A count of zero or less
    // queues nothing.
    for (int i = 0; i < frames; ++i) m_Steps.push_back({});
}

void ScriptedInput::Poll(InputFrame& f) {
    if (m_Steps.empty()) return;
    Step s = std::move(m_Steps.front());
    m_Steps.pop_front();
    switch (s.kind) {
        case Step::Kind::Press:
            f.pointerPosition = s.position;
            f.pointerDown = true;
            f.pointerHeld = true;
            break;
        case Step::Kind::Release:
            f.pointerPosition = s.position;
            f.pointerUp = true;
            f.pointerHeld = false;
            break;
        case Step::Kind::Move: f.pointerPosition = s.position; break;
        case Step::Kind::Back: f.backKeyDown = true; break;
        case Step::Kind::LeftArrow: f.leftArrowDown = true; break;
        case Step::Kind::Text: f.text = s.text; break;
        case Step::Kind::Wheel:
            f.pointerPosition = s.position;
            f.wheel = s.wheel;
            break;
        case Step::Kind::Idle: break;
    }
}
