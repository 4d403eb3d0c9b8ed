#include "engine/ui/UIWidget.h"

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/meta/RecordJson.h"
#include "engine/ui/UIPanel.h"

NM_REGISTER_COMPONENT(UIWidget);

void UIWidget::ReadTemplate(const Json& j) {
    width = j.value("width", width);
    height = j.value("height", height);
    alpha = j.value("alpha", alpha);
    depth = j.value("depth", depth);
    if (auto it = j.find("pivot"); it != j.end() && it->is_array() && it->size() == 2) pivot = {(*it)[0].get<float>(), (*it)[1].get<float>()};
    if (auto it = j.find("color"); it != j.end() && it->is_string()) color = Color::FromHex(it->get<std::string>());
}

Rect UIWidget::WorldRect() const {
    Vector3 p = GetNode()->WorldPosition();
    Vector3 s = GetNode()->WorldScale();
    float w = width * s.x, h = height * s.y;
    return {p.x - pivot.x * w, p.y - pivot.y * h, w, h};
}

float UIWidget::FinalAlpha() const {
    float a = alpha * color.a;
    for (const Node* n = GetNode(); n; n = n->GetParent())
        if (auto* panel = n->GetComponent<UIPanel>()) a *= panel->alpha;
    return a;
}
