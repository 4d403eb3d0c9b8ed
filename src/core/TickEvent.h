#pragma once
#include "core/ZpObject.h"

#include <cstdint>
#include <functional>

// A countdown of whole seconds: the callback gets the seconds left at once, then after each
// second, and 0 at the end, after which it is dropped.
class TickEvent : public ZpObject {
    NM_TYPE(TickEvent)
public:
    void Play(int32_t during, std::function<void(int32_t)> callback);
    void OnCreate() override;
    void Update(float dt) override;
    int32_t Remaining() const { return m_nDuring; }

private:
    int32_t m_nDuring = 0;
    float m_fTick = 0;
    std::function<void(int32_t)> m_Callback;
};
