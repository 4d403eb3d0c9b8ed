#pragma once
#include "core/SingletonGameObject.h"

#include <deque>
#include <functional>

// Defers callbacks: a queued callback runs on the second frame after it was queued, and a
// queue of n drains at one callback every two frames.
class EventManager : public SingletonGameObject<EventManager> {
    NM_TYPE(EventManager)
public:
    void AddEvent(std::function<void()> callback) { m_Queue.push_back(std::move(callback)); }
    void DisposeObject() override;
    void Update(float dt) override;
    size_t Pending() const { return m_Queue.size(); }

private:
    std::deque<std::function<void()>> m_Queue;
    bool m_bCheck = false;
};
