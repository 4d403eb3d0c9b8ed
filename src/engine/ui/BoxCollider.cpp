/*
 * Tests points against scaled, axis-aligned boxes in world space and picks the front-most hit.
 * Raycast walks the engine's roots, keeps colliders that contain the point and are not clipped
 * away, and ranks them by depth. Node rotation plays no part.
 */
#include "engine/ui/BoxCollider.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/meta/RecordJson.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIWidget.h"

#include <tuple>

NM_REGISTER_COMPONENT(BoxCollider);

namespace {
// Elements not given keep their value from v: [50, 20] over (100, 100, 0) gives (50, 20, 0).
Vector3 Vec(const Json& j, Vector3 v) {
    if (!j.is_array()) return v;
    if (j.size() > 0) v.x = j[0].get<float>();
    if (j.size() > 1) v.y = j[1].get<float>();
    if (j.size() > 2) v.z = j[2].get<float>();
    return v;
}
// False when a clipping panel above the node hides the point.
bool InsideClipping(const Node* node, Vector2 p) {
    // Starts at the node itself, and nested clipping panels must all contain the point. A clip
    // width of 200 at scale 0.5 reaches 50 units either side of its centre.
    for (const Node* n = node; n; n = n->GetParent()) {
        const UIPanel* panel = n->GetComponent<UIPanel>();
        if (!panel || !panel->clipping) continue;
        Vector3 o = n->WorldPosition();
        Vector3 s = n->WorldScale();
        float cx = o.x + panel->clipOffset.x * s.x, cy = o.y + panel->clipOffset.y * s.y;
        float hw = panel->clipSize.x * s.x * 0.5f, hh = panel->clipSize.y * s.y * 0.5f;
        if (p.x < cx - hw || p.x > cx + hw || p.y < cy - hh || p.y > cy + hh) return false;
    }
    return true;
}
}  // namespace

void BoxCollider::FitToWidgets() {
    Rect r = UIWidget::CalculateRelativeBounds(GetNode(), GetNode());
    // The rectangle is given by a corner, the collider by its centre: x = -50 with w = 200 gives
    // centre 50.
    center = {r.x + r.w * 0.5f, r.y + r.h * 0.5f, 0};
    size = {r.w, r.h, 0};
}

void BoxCollider::ReadTemplate(const Json& j) {
    if (auto it = j.find("center"); it != j.end()) center = Vec(*it, center);
    if (auto it = j.find("size"); it != j.end()) size = Vec(*it, size);
}

bool BoxCollider::Contains(Vector2 p) const {
    Vector3 pos = GetNode()->WorldPosition();
    Vector3 s = GetNode()->WorldScale();
    float cx = pos.x + center.x * s.x, cy = pos.y + center.y * s.y;
    float hw = size.x * s.x * 0.5f, hh = size.y * s.y * 0.5f;
    // A mirrored node has negative scale; without the sign flip its box could contain no point.
    if (hw < 0) hw = -hw;
    if (hh < 0) hh = -hh;
    return p.x >= cx - hw && p.x <= cx + hw && p.y >= cy - hh && p.y <= cy + hh;
}

BoxCollider* BoxCollider::Raycast(Vector2 p) {
    BoxCollider* best = nullptr;
    std::tuple<int, int> bestKey{0, 0};
    for (const auto& root : Engine::Get().Roots()) {
        if (!root->ActiveSelf()) continue;
        for (BoxCollider* c : root->GetComponentsInChildren<BoxCollider>(false)) {
            if (!c->IsEnabled() || c->IsDestroyed() || !c->Contains(p)) continue;
            const UIPanel* panel = UIPanel::Find(c->GetNode());
            if (!InsideClipping(c->GetNode(), p)) continue;
            const UIWidget* widget = c->GetNode()->GetComponent<UIWidget>();
            // Compared left to right, so panel depth 2 with widget depth 0 beats panel 1 with
            // widget 99.
            std::tuple<int, int> key{panel ? panel->depth : 0, widget ? widget->depth : 0};
            // The test on best lets a first hit with negative depth count, although bestKey starts
            // at zero; >= gives ties to the later collider.
            if (!best || key >= bestKey) {
                best = c;
                bestKey = key;
            }
        }
    }
    return best;
}
