/*
 * Applies GameManager's Ratio to x and y at creation and sets z to 0, so Ratio must be set before.
 */
#include "core/FixedPosition.h"

#include "core/GameManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Node.h"

NM_REGISTER_COMPONENT(FixedPosition);

void FixedPosition::OnCreate() {
    Vector2 r = GameManager::Instance()->Ratio;
    Vector3& p = GetNode()->localPosition;
    p = {p.x * r.x, p.y * r.y, 0};
    Engine::Get().Destroy(this);
}
