/*
 * Places a node's children on a grid by writing the x and y of their localPosition; z is left
 * alone. Reposition does all the work, called from OnCreate and from Update when repositionNow is
 * set, so several changes can share one layout.
 */
#include "engine/ui/UIGrid.h"

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/Template.h"
#include "engine/meta/Json.h"

#include <algorithm>

NM_REGISTER_COMPONENT(UIGrid);

void UIGrid::ReadTemplate(const Json& j) {
    if (TemplateValue(j, "arrangement", std::string()) == "Horizontal") arrangement = Arrangement::Horizontal;
    cellWidth = TemplateValue(j, "cellWidth", cellWidth);
    cellHeight = TemplateValue(j, "cellHeight", cellHeight);
    maxPerLine = TemplateValue(j, "maxPerLine", maxPerLine);
    sorted = TemplateValue(j, "sorted", sorted);
    hideInactive = TemplateValue(j, "hideInactive", hideInactive);
    onReposition = TemplateValue(j, "onReposition", onReposition);
}

void UIGrid::OnCreate() { Reposition(); }

void UIGrid::Update(float) {
    if (repositionNow) Reposition();
}

void UIGrid::Reposition() {
    // Cleared first, so a handler that sets it again during onReposition gets a fresh layout on a
    // later Update.
    repositionNow = false;
    std::vector<Node*> items;
    for (size_t i = 0; i < GetNode()->ChildCount(); ++i) {
        Node* c = GetNode()->GetChild(i);
        if (c->IsDestroyed() || (hideInactive && !c->ActiveSelf())) continue;
        items.push_back(c);
    }
    // Names compare as text, so "10" sorts before "2"; equal names keep their child order.
    if (sorted) std::stable_sort(items.begin(), items.end(), [](Node* a, Node* b) { return a->GetName() < b->GetName(); });
    for (size_t i = 0; i < items.size(); ++i) {
        int n = static_cast<int>(i);
        int line = maxPerLine > 0 ? n / maxPerLine : 0;
        int pos = maxPerLine > 0 ? n % maxPerLine : n;
        Vector3& p = items[i]->localPosition;
        if (arrangement == Arrangement::Horizontal) {
            p.x = cellWidth * static_cast<float>(pos);
            p.y = -cellHeight * static_cast<float>(line);
        } else {
            p.x = cellWidth * static_cast<float>(line);
            p.y = -cellHeight * static_cast<float>(pos);
        }
    }
    if (!onReposition.empty()) Component::SendMessageUpwards(GetNode(), onReposition);
}
