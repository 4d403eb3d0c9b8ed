#pragma once
#include "core/ZpLayer.h"

#include <functional>

class UISprite;

// The bar under a timed choice: it runs down in five seconds whatever the row's time limit,
// starts the buttons shaking when three seconds are left, and then chooses for the reader.
class UISelectTimer : public ZpLayer {
    NM_TYPE(UISelectTimer)
public:
    static constexpr float kTIME = 5;
    static constexpr float kSHAKE_TIME = 3;

    void Initialization() override;
    void Update(float dt) override;
    // What the choice above it does when the buttons start shaking and when the time is out.
    void SetActions(std::function<void()> onShake, std::function<void()> onTimeOut) {
        m_OnShake = std::move(onShake);
        m_OnTimeOut = std::move(onTimeOut);
    }

    float Elapsed() const { return m_fTime; }
    UISprite* Bar() const { return m_SpriteOfBar.Get(); }

private:
    Ref<UISprite> m_SpriteOfBar;
    float m_fTime = 0;
    bool m_bShake = false;
    bool m_bTimeOut = false;
    std::function<void()> m_OnShake, m_OnTimeOut;
};
