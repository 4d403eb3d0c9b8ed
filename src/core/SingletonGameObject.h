#pragma once
#include "core/ZpObject.h"
#include "engine/Node.h"

#include <string>

// A scene singleton: a component on a node of its own, made on first access and kept across
// scene changes. A destroyed instance counts as absent, so the next access makes a new one.
template <class T>
class SingletonGameObject : public ZpObject {
public:
    static T* Instance() {
        if (T* live = s_Instance.Get(); live && !live->IsDestroyed()) return live;
        Node* node = Node::Create(std::string(T::StaticTypeName()));
        node->m_bDontDestroyOnLoad = true;
        T* made = node->template AddComponent<T>();
        s_Instance = Ref<T>(made);
        return made;
    }
    static bool HasInstance() { return s_Instance.Get() != nullptr; }

private:
    static inline Ref<T> s_Instance;
};
