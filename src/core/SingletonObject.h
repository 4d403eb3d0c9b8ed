#pragma once
#include "engine/meta/TypeName.h"

#include <memory>

// A plain singleton: made with the default constructor on first access, kept for the run.
template <class T>
class SingletonObject {
public:
    static T* Instance() {
        if (!s_Instance) s_Instance.reset(new T());
        return s_Instance.get();
    }
    static bool HasInstance() { return s_Instance != nullptr; }
    // Drops the instance so the next access makes a fresh one (tests, sign-out).
    static void DestroyInstance() { s_Instance.reset(); }

protected:
    SingletonObject() = default;

private:
    static inline std::unique_ptr<T> s_Instance;
};
