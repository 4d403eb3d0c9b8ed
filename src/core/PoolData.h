#pragma once
#include "engine/Object.h"

#include <deque>
#include <string>
#include <string_view>

class Node;
class Component;
class ZpObject;
using Transform = Node;

// One pool: idle, inactive instances of one template waiting under the pool's node. Idle
// instances go out first-in, first-out; an empty pool grows by one.
class PoolData {
public:
    PoolData(Transform* trans, std::string path, int count);

    void Push(Node* node);
    void Push(ZpObject* obj);
    // The next instance moved under `parent` with a reset transform, as its component named
    // `typeName`; still inactive. Null when the pool is empty and cannot grow.
    Component* Pop(std::string_view typeName, Transform* parent);
    template <class T>
    T* Pop(Transform* parent) {
        return dynamic_cast<T*>(Pop(T::StaticTypeName(), parent));
    }
    // Destroys the idle instances; instances that are out are not touched.
    void Clear();
    size_t IdleCount() const { return m_ListObject.size(); }

private:
    Node* MakeOne();

    std::deque<Ref<Node>> m_ListObject;
    std::string m_sPrefabPath;
    Ref<Node> m_CacheTransform;
};
