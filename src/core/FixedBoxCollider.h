#pragma once
#include "core/ZpObject.h"
#include "engine/meta/Math.h"

class BoxCollider;

// Keeps a collider's touch area in place while the scroll view it sits in moves.
// Template fields: "scrollView" (node path from this node, ".." goes up), "fixedPosition".
class FixedBoxCollider : public ZpObject {
    NM_TYPE(FixedBoxCollider)
public:
    Ref<Node> m_ScrollView;
    Ref<BoxCollider> m_BoxCollider;
    Vector3 m_vFixedPosition;
    Vector3 m_vPrevPosition;

    void ReadTemplate(const Json& data) override;
    void OnCreate() override;
    void Update(float dt) override;

private:
    std::string m_sScrollViewPath;
};
