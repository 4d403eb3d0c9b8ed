/*
 * Runs queued callbacks one at a time, letting one update pass before each.
 */
#include "core/EventManager.h"

void EventManager::DisposeObject() {
    m_Queue.clear();
    ZpObject::DisposeObject();
}

void EventManager::Update(float) {
    if (m_Queue.empty()) return;
    if (!m_bCheck) {
        m_bCheck = true;
        return;
    }
    auto callback = std::move(m_Queue.front());
    m_Queue.pop_front();
    m_bCheck = false;
    // Called last, so the callback may queue or clear events itself.
    if (callback) callback();
}
