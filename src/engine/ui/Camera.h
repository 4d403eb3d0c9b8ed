#pragma once
#include "engine/Component.h"
#include "engine/meta/Math.h"

class Node;

// The UI camera: maps device pixels to UI world units through the engine's view size.
class Camera : public Component {
    NM_TYPE(Camera)
public:
    Vector2 ScreenToWorld(Vector2 devicePixels) const;
    // The node whose collider is front-most under a screen point; null when none.
    Node* RaycastNode(Vector2 devicePixels) const;
};
