#pragma once
#include "core/ZpLayer.h"

#include <functional>

class UISprite;

// A full-screen fade to opaque that pops itself after kDURING; its dispose callback (given
// at push) continues the caller.
class UIFade : public ZpLayer {
    NM_TYPE(UIFade)
public:
    static inline float kDURING = 1.5f;

    void Initialization() override;
    void Update(float dt) override;
    void DisposeObject() override;

    Ref<UISprite> m_SpriteBG;
    float m_During = 0;
    float m_RemainTime = 0;
    std::function<void()> m_Callback;  // cleared on dispose; the fade itself never runs it
};
