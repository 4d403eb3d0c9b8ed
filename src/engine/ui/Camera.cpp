/*
 * Converts device pixels to world units through the engine, then lets BoxCollider::Raycast choose
 * the collider whose node is returned.
 */
#include "engine/ui/Camera.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/ui/BoxCollider.h"

NM_REGISTER_COMPONENT(Camera);

Vector2 Camera::ScreenToWorld(Vector2 p) const { return Engine::Get().ScreenToWorld(p); }

Node* Camera::RaycastNode(Vector2 p) const {
    BoxCollider* hit = BoxCollider::Raycast(ScreenToWorld(p));
    return hit ? hit->GetNode() : nullptr;
}
