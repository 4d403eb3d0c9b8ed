#pragma once
#include "core/Constants.h"
#include "core/PoolData.h"
#include "core/SingletonGameObject.h"

#include <map>
#include <memory>
#include <string>

// Pools of small UI items per component type, made from one template each. Items come back
// through Push or their own DisposeObject; pools live between screens.
class PoolManager : public SingletonGameObject<PoolManager> {
    NM_TYPE(PoolManager)
public:
    void Initialization(kTAG defaultRootTag);
    template <class T>
    void Create(const std::string& prefabPath, int count) { CreateType(std::string(T::StaticTypeName()), prefabPath, count); }
    void CreateType(const std::string& typeName, const std::string& prefabPath, int count);
    template <class T>
    bool HasType() const { return m_DicObject.count(std::string(T::StaticTypeName())) > 0; }
    template <class T>
    T* Pop() { return dynamic_cast<T*>(Pop(T::StaticTypeName())); }
    template <class T>
    T* Pop(Transform* parent) { return dynamic_cast<T*>(Pop(T::StaticTypeName(), parent)); }
    // By type name; parented to the default parent. Null without a pool.
    ZpObject* Pop(std::string_view typeName);
    ZpObject* Pop(std::string_view typeName, Transform* parent);
    template <class T, class... Objects>
    void Push(Objects*... objects) {
        auto it = m_DicObject.find(std::string(T::StaticTypeName()));
        if (it == m_DicObject.end()) return;
        (it->second->Push(objects), ...);
    }
    template <class T>
    void Clear() { ClearType(std::string(T::StaticTypeName())); }
    void ClearType(const std::string& typeName);
    void Clear();
    // Idle count of a pool, -1 without one (tests, diagnostics).
    int IdleCount(std::string_view typeName) const;

private:
    std::map<std::string, std::unique_ptr<PoolData>, std::less<>> m_DicObject;
    Ref<Node> m_TransDefault;
};
