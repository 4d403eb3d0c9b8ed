/*
 * Multiplies the x and y scale by the Ratio held at creation; later changes of Ratio don't reach
 * the node.
 */
#include "core/FixedRatio.h"

#include "core/GameManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Node.h"

NM_REGISTER_COMPONENT(FixedRatio);

void FixedRatio::OnCreate() {
    Vector2 r = GameManager::Instance()->Ratio;
    GetNode()->localScale.x *= r.x;
    GetNode()->localScale.y *= r.y;
    Engine::Get().Destroy(this);
}
