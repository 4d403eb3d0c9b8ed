/*
 * Scrolls a list by moving its node and shifting the panel's clip the opposite way. Drag and
 * ResetPosition move through MoveRelative and then call RestrictWithinBounds, which compares
 * ContentBounds with ClipRect. Both rectangles are in the node's local space, with y going up, so
 * the top edge is y + h.
 */
#include "engine/ui/UIScrollView.h"

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/Template.h"
#include "engine/meta/Json.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIWidget.h"

NM_REGISTER_COMPONENT(UIScrollView);

void UIScrollView::ReadTemplate(const Json& j) {
    if (TemplateValue(j, "movement", std::string()) == "Horizontal") movement = Movement::Horizontal;
}

void UIScrollView::OnCreate() {
    m_vStartPosition = GetNode()->localPosition;
    if (UIPanel* p = Panel()) m_vStartClipOffset = p->clipOffset;
}

UIPanel* UIScrollView::Panel() const { return GetNode()->GetComponent<UIPanel>(); }

Rect UIScrollView::ContentBounds() const {
    Rect r{};
    bool any = false;
    for (size_t i = 0; i < GetNode()->ChildCount(); ++i) {
        Node* child = GetNode()->GetChild(i);
        if (!child->ActiveSelf()) continue;
        Rect b = UIWidget::CalculateRelativeBounds(GetNode(), child);
        // An empty child would otherwise stretch the union to its position.
        if (b.w == 0 && b.h == 0) continue;
        if (!any) {
            r = b;
            any = true;
        } else {
            // The far edges are taken before r.x and r.y change, because r.w and r.h are measured
            // from the old ones.
            float x1 = std::max(r.x + r.w, b.x + b.w), y1 = std::max(r.y + r.h, b.y + b.h);
            r.x = std::min(r.x, b.x);
            r.y = std::min(r.y, b.y);
            r.w = x1 - r.x;
            r.h = y1 - r.y;
        }
    }
    return r;
}

Rect UIScrollView::ClipRect() const {
    UIPanel* p = Panel();
    if (!p) return {};
    return {p->clipOffset.x - p->clipSize.x * 0.5f, p->clipOffset.y - p->clipSize.y * 0.5f, p->clipSize.x, p->clipSize.y};
}

void UIScrollView::MoveRelative(Vector2 d) {
    GetNode()->localPosition.x += d.x;
    GetNode()->localPosition.y += d.y;
    if (UIPanel* p = Panel()) p->clipOffset = p->clipOffset - d;
}

void UIScrollView::ResetPosition() {
    Vector3 now = GetNode()->localPosition;
    MoveRelative({m_vStartPosition.x - now.x, m_vStartPosition.y - now.y});
    // MoveRelative has shifted the clip too, so the saved offset is put back before aligning.
    if (UIPanel* p = Panel()) p->clipOffset = m_vStartClipOffset;
    Rect c = ContentBounds(), w = ClipRect();
    if (movement == Movement::Vertical) MoveRelative({0, (w.y + w.h) - (c.y + c.h)});
    else MoveRelative({w.x - c.x, 0});
    RestrictWithinBounds();
}

void UIScrollView::Drag(Vector2 delta) {
    // localPosition is in the parent's space, so the delta is divided by its scale: 30 at scale
    // 0.5 moves the node 60. A zero scale counts as 1 to avoid dividing by zero.
    Vector3 s = GetNode()->GetParent() ? GetNode()->GetParent()->WorldScale() : Vector3::One();
    Vector2 d = movement == Movement::Vertical ? Vector2{0, delta.y / (s.y == 0 ? 1 : s.y)} : Vector2{delta.x / (s.x == 0 ? 1 : s.x), 0};
    MoveRelative(d);
    RestrictWithinBounds();
}

void UIScrollView::RestrictWithinBounds() {
    Rect c = ContentBounds(), w = ClipRect();
    if (c.w == 0 && c.h == 0) return;
    if (movement == Movement::Vertical) {
        // For a window from 0 to 400 and content from -500 to 380, the content's top is 20 short,
        // so dy is 20.
        float top = w.y + w.h, bottom = w.y;
        float dy = 0;
        if (c.h <= w.h) dy = top - (c.y + c.h);  // short content stays at the top
        else if (c.y + c.h < top) dy = top - (c.y + c.h);
        else if (c.y > bottom) dy = bottom - c.y;
        if (dy != 0) MoveRelative({0, dy});
    } else {
        float left = w.x, right = w.x + w.w;
        float dx = 0;
        // Content narrower than the window stays at the left.
        if (c.w <= w.w) dx = left - c.x;
        else if (c.x > left) dx = left - c.x;
        else if (c.x + c.w < right) dx = right - (c.x + c.w);
        if (dx != 0) MoveRelative({dx, 0});
    }
}
