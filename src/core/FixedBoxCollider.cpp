/*
 * Moves the collider's center against the scroll view's movement, comparing positions on each
 * update.
 */
#include "core/FixedBoxCollider.h"

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/meta/Json.h"
#include "engine/ui/BoxCollider.h"

NM_REGISTER_COMPONENT(FixedBoxCollider);

void FixedBoxCollider::ReadTemplate(const Json& j) {
    m_sScrollViewPath = j.value("scrollView", std::string());
    // The third number may be left out and is then 0; with fewer than two the field is ignored.
    if (auto it = j.find("fixedPosition"); it != j.end() && it->is_array() && it->size() >= 2)
        m_vFixedPosition = {(*it)[0].get<float>(), (*it)[1].get<float>(), it->size() > 2 ? (*it)[2].get<float>() : 0.0f};
}

void FixedBoxCollider::OnCreate() {
    // References that are already set take precedence over the lookups.
    if (!m_ScrollView && !m_sScrollViewPath.empty()) m_ScrollView = Ref<Node>(GetNode()->Find(m_sScrollViewPath));
    if (!m_BoxCollider) m_BoxCollider = Ref<BoxCollider>(GetNode()->GetComponent<BoxCollider>());
    if (Node* sv = m_ScrollView.Get()) m_vPrevPosition = sv->localPosition;
}

void FixedBoxCollider::Update(float) {
    Node* sv = m_ScrollView.Get();
    BoxCollider* box = m_BoxCollider.Get();
    if (!sv || !box || sv->localPosition == m_vPrevPosition) return;
    m_vPrevPosition = sv->localPosition;
    // Subtracting the scroll offset cancels it: with a fixed y of 0 and the view at y 120, the
    // center goes to -120.
    box->center = m_vFixedPosition - sv->localPosition;
}
