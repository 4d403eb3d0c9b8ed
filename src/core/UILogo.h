#pragma once
#include "core/ZpLayer.h"

// The logo screen of start-up; its template animation calls EndAnimation at the end, which
// pops it (and so runs the start sequence's dispose callback).
class UILogo : public ZpLayer {
    NM_TYPE(UILogo)
public:
    void Initialization() override;
    void EndAnimation();
};
