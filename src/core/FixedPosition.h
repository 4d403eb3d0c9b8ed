#pragma once
#include "core/ZpObject.h"

// Stretches its node's position by the layout ratio once, when created, then removes itself.
class FixedPosition : public ZpObject {
    NM_TYPE(FixedPosition)
public:
    void OnCreate() override;
};
