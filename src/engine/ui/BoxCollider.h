#pragma once
#include "engine/Component.h"
#include "engine/meta/Math.h"

class Node;

// A touch area: a box centred on `center` (node-local) with `size`, scaled with the node.
class BoxCollider : public Component {
    NM_TYPE(BoxCollider)
public:
    Vector3 center;
    Vector3 size{100, 100, 0};

    void ReadTemplate(const Json& data) override;
    bool Contains(Vector2 worldPoint) const;

    // Fits the box to the widgets of this node and its children (node-local).
    void FitToWidgets();

    // The front-most active collider under a world point: greatest panel depth, then greatest
    // widget depth, then the one met last in scene order. A point outside a clipping panel's
    // window does not hit the colliders inside it. Null when none.
    static BoxCollider* Raycast(Vector2 worldPoint);
};
