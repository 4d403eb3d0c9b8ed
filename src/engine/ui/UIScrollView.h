#pragma once
#include "engine/Component.h"
#include "engine/meta/Math.h"

class UIPanel;

// A clipped list area that moves its content when dragged. Sits on a node with a clipping
// UIPanel; moving shifts the node and counter-shifts the clip, so the visible window stays
// where it is while the content slides. The content is kept within its bounds.
class UIScrollView : public Component {
    NM_TYPE(UIScrollView)
public:
    enum class Movement { Horizontal, Vertical };
    Movement movement = Movement::Vertical;

    void ReadTemplate(const Json& j) override;
    void OnCreate() override;
    // Back to the start: the top (or left) of the content at the top (or left) of the window.
    void ResetPosition();
    // Moves the content by a UI-unit delta along the scroll axis, within bounds.
    void Drag(Vector2 delta);
    void MoveRelative(Vector2 delta);
    // Moves so that the content is within the window again.
    void RestrictWithinBounds();
    UIPanel* Panel() const;
    // Content bounds and window, in the scroll view's parent-independent local space.
    Rect ContentBounds() const;
    Rect ClipRect() const;

private:
    Vector3 m_vStartPosition;
    Vector2 m_vStartClipOffset;
};
