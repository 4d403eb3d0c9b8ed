/*
 * Loads a widget's look and size from template JSON and works out its rectangle and opacity from
 * the node tree. Results are computed anew on each call, so a moved node or faded panel shows up
 * at once. The bounds function builds on WorldRect and merges the rectangles of a subtree.
 */
#include "engine/ui/UIWidget.h"

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/Template.h"
#include "engine/meta/RecordJson.h"
#include "engine/ui/UIPanel.h"

#include <algorithm>

NM_REGISTER_COMPONENT(UIWidget);

void UIWidget::ReadTemplate(const Json& j) {
    width = TemplateValue(j, "width", width);
    height = TemplateValue(j, "height", height);
    alpha = TemplateValue(j, "alpha", alpha);
    depth = TemplateValue(j, "depth", depth);
    // An array of the wrong length is ignored, and the default pivot stays.
    if (auto it = j.find("pivot"); it != j.end() && it->is_array() && it->size() == 2) pivot = {(*it)[0].get<float>(), (*it)[1].get<float>()};
    if (auto it = j.find("color"); it != j.end() && it->is_string()) color = Color::FromHex(it->get<std::string>());
    fill = TemplateValue(j, "fill", fill);
    // Read after width and height, so "size" wins when a template has both.
    if (auto it = j.find("size"); it != j.end() && it->is_array() && it->size() == 2) {
        width = (*it)[0].get<float>();
        height = (*it)[1].get<float>();
    }
}

Rect UIWidget::WorldRect() const {
    Vector3 p = GetNode()->WorldPosition();
    Vector3 s = GetNode()->WorldScale();
    float w = width * s.x, h = height * s.y;
    // With width 100, pivot 0.5, scale 2 and the node at x 10, w is 200 and the left edge is -90.
    return {p.x - pivot.x * w, p.y - pivot.y * h, w, h};
}

float UIWidget::FinalAlpha() const {
    float a = alpha * color.a;
    // The walk starts at the widget's own node, so a panel there counts too, and nested panels
    // multiply: 0.5 inside 0.5 gives 0.25.
    for (const Node* n = GetNode(); n; n = n->GetParent())
        if (auto* panel = n->GetComponent<UIPanel>()) a *= panel->alpha;
    return a;
}

Rect UIWidget::CalculateRelativeBounds(const Node* relativeTo, const Node* content) {
    if (!relativeTo || !content) return {};
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (UIWidget* w : content->GetComponentsInChildren<UIWidget>(false)) {
        if (!w->IsEnabled() || w->IsDestroyed()) continue;
        Rect r = w->WorldRect();
        // The first rectangle seeds the bounds; starting from zeros would wrongly pull the origin
        // into the union.
        if (!any) {
            x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
            any = true;
        } else {
            x0 = std::min(x0, r.x), y0 = std::min(y0, r.y), x1 = std::max(x1, r.x + r.w), y1 = std::max(y1, r.y + r.h);
        }
    }
    if (!any) return {};
    Vector3 o = relativeTo->WorldPosition();
    Vector3 s = relativeTo->WorldScale();
    // A zero scale is replaced by 1 to avoid dividing by zero.
    float sx = s.x == 0 ? 1 : s.x, sy = s.y == 0 ? 1 : s.y;
    return {(x0 - o.x) / sx, (y0 - o.y) / sy, (x1 - x0) / sx, (y1 - y0) / sy};
}
