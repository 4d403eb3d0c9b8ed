#pragma once
#include "engine/meta/TypeName.h"

#include <memory>
#include <string_view>

// Base of nodes and components. Every object carries a life token; Ref<T> watches it, so a
// reference to a destroyed object reads as null.
class Object {
public:
    Object() : m_Life(std::make_shared<Object*>(this)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    virtual std::string_view GetTypeName() const = 0;
    bool IsDestroyed() const { return !m_Life || m_bDestroyRequested; }

    std::weak_ptr<Object*> LifeToken() const { return m_Life; }

protected:
    friend class Engine;
    friend class Node;
    // Ends the life token: every Ref to this object reads null from now on.
    void EndLife() { m_Life.reset(); }
    bool m_bDestroyRequested = false;
    bool m_bDestroying = false;

private:
    std::shared_ptr<Object*> m_Life;
};

// Weak handle to an Object; null once the object is destroyed (deferred destruction counts
// from the end of the frame in which Destroy was called).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : m_Ptr(p) {
        if (p) m_Life = static_cast<const Object*>(p)->LifeToken();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(o.Get()) {}

    T* Get() const { return m_Life.expired() ? nullptr : m_Ptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* p) const { return Get() == p; }
    template <class U>
    bool operator==(const Ref<U>& o) const { return Get() == o.Get(); }
    void Reset() { m_Ptr = nullptr; m_Life.reset(); }

private:
    T* m_Ptr = nullptr;
    std::weak_ptr<Object*> m_Life;
};
