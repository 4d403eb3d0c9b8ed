/*
 * Adds up frame time and counts down one whole second at a time, enabled just while a countdown
 * runs.
 */
#include "core/TickEvent.h"

#include "engine/ComponentRegistry.h"

NM_REGISTER_COMPONENT(TickEvent);

void TickEvent::OnCreate() {
    if (!m_Callback) SetEnabled(false);
}

void TickEvent::Play(int32_t during, std::function<void(int32_t)> callback) {
    m_nDuring = during;
    m_fTick = 0;
    m_Callback = std::move(callback);
    if (m_Callback) m_Callback(during);
    SetEnabled(true);
}

void TickEvent::Update(float dt) {
    m_fTick += dt;
    if (m_fTick < 1.0f) return;
    // The remainder carries over: 1.25 leaves 0.25 towards the next second.
    m_fTick -= 1.0f;  // at most one second per frame
    --m_nDuring;
    if (m_nDuring > 0) {
        if (m_Callback) m_Callback(m_nDuring);
        return;
    }
    SetEnabled(false);
    // Moved out before the call, so a final callback that calls Play keeps its new countdown.
    auto callback = std::move(m_Callback);
    m_Callback = nullptr;
    if (callback) callback(0);
}
