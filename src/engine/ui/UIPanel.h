#pragma once
#include "engine/Component.h"
#include "engine/meta/Math.h"

// A draw group: widgets under it draw in its depth order, with its alpha, optionally clipped
// to a rectangle (panel-local, centred on the panel's node).
class UIPanel : public Component {
    NM_TYPE(UIPanel)
public:
    int depth = 0;
    float alpha = 1;
    bool clipping = false;
    Vector2 clipSize;    // width and height of the clip rectangle
    Vector2 clipOffset;  // centre of the clip rectangle relative to the node

    // Marks the draw data for rebuild; counted so tests can see it happened.
    void Refresh() { ++m_nRefreshCount; }
    int RefreshCount() const { return m_nRefreshCount; }
    void ReadTemplate(const Json& data) override;

    // The nearest panel at or above a node; null when none.
    static UIPanel* Find(const Node* node);

private:
    int m_nRefreshCount = 0;
};
