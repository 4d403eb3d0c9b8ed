#pragma once
#include "core/ZpObject.h"

// The pooled touch particle: shown where a touch was released, it plays its template
// animation, whose end calls DisposeObject to return it to the pool.
class UITouchEffect : public ZpObject {
    NM_TYPE(UITouchEffect)
public:
    void OnCreate() override;
    void Show() override;
    void DisposeObject() override;
};
