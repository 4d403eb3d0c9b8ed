#pragma once
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/meta/Math.h"

class Node;
class UIInput;

// Components that take pointer events implement this beside Component.
class IPointerHandler {
public:
    virtual ~IPointerHandler() = default;
    virtual void OnPress(bool pressed) {}
    virtual void OnClick() {}
    // `delta` in UI units since the last drag event.
    virtual void OnDrag(Vector2 delta) {}
};

// Turns the frame's pointer into UI events, before any component updates: press and release
// go to the front-most collider under the pointer (BoxCollider::Raycast), a click to it when
// the release is over the same collider without a drag, drags to the pressed collider and to
// the scroll view above it. Run by the engine once per frame.
class UIEventSystem {
public:
    static void Process(const InputFrame& input);
    static Node* PressedNode();
    // The text field that takes typed text; null when none is selected.
    static UIInput* SelectedInput();
    static void Select(UIInput* input);
    // Pointer travel (device pixels) after which a press becomes a drag and clicks no more.
    static constexpr float kDragThreshold = 12;
    static constexpr float kWheelStep = 90;  // UI units a list moves per wheel step
    static void Reset();
};
