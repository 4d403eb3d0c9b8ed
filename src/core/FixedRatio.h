#pragma once
#include "core/ZpObject.h"

// Stretches its node's scale by the layout ratio once, when created, then removes itself.
class FixedRatio : public ZpObject {
    NM_TYPE(FixedRatio)
public:
    void OnCreate() override;
};
