#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// A multicast event. Add returns an id that Remove takes; subscribers added or removed while
// the event is raised take effect from the next raise.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Id = uint64_t;

    Id Add(Handler h) {
        Id id = ++m_nNext;
        m_List.push_back({id, std::move(h)});
        return id;
    }
    void Remove(Id id) {
        std::erase_if(m_List, [id](const auto& e) { return e.first == id; });
    }
    void Clear() { m_List.clear(); }
    bool HasSubscribers() const { return !m_List.empty(); }
    size_t Count() const { return m_List.size(); }

    void Invoke(Args... args) const {
        auto copy = m_List;
        for (auto& [id, h] : copy)
            if (h) h(args...);
    }

private:
    std::vector<std::pair<Id, Handler>> m_List;
    Id m_nNext = 0;
};
