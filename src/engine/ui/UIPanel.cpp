/*
 * Reads a panel's draw order, alpha and clip rectangle from a template, and looks up the panel
 * that a node belongs to.
 */
#include "engine/ui/UIPanel.h"

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/Template.h"
#include "engine/meta/RecordJson.h"

NM_REGISTER_COMPONENT(UIPanel);

void UIPanel::ReadTemplate(const Json& j) {
    depth = TemplateValue(j, "depth", depth);
    alpha = TemplateValue(j, "alpha", alpha);
    clipping = TemplateValue(j, "clipping", clipping);
    // Anything but an array of exactly two elements is ignored, and the current size stays.
    if (auto it = j.find("clipSize"); it != j.end() && it->is_array() && it->size() == 2) clipSize = {(*it)[0].get<float>(), (*it)[1].get<float>()};
    if (auto it = j.find("clipOffset"); it != j.end() && it->is_array() && it->size() == 2) clipOffset = {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

UIPanel* UIPanel::Find(const Node* node) { return node ? node->GetComponentInParent<UIPanel>() : nullptr; }
