/*
 * Maps component type names to pools and forwards each request to the matching one. A pool has to
 * be created before its type can be popped, and idle instances wait under this manager's own node.
 */
#include "core/PoolManager.h"

#include "core/ZpObject.h"
#include "engine/Engine.h"
#include "engine/Node.h"

void PoolManager::Initialization(kTAG defaultRootTag) {
    // A tag that finds no node leaves the earlier default parent in place.
    if (Node* n = Engine::Get().FindWithTag(EnumName(defaultRootTag))) m_TransDefault = Ref<Node>(n);
}

void PoolManager::CreateType(const std::string& typeName, const std::string& prefabPath, int count) {
    // The first registration wins; a later path or count for the same type is ignored.
    if (m_DicObject.count(typeName)) return;
    m_DicObject.emplace(typeName, std::make_unique<PoolData>(GetNode(), prefabPath, count));
}

ZpObject* PoolManager::Pop(std::string_view typeName) { return Pop(typeName, m_TransDefault.Get()); }

ZpObject* PoolManager::Pop(std::string_view typeName, Transform* parent) {
    auto it = m_DicObject.find(typeName);
    if (it == m_DicObject.end()) return nullptr;
    return dynamic_cast<ZpObject*>(it->second->Pop(typeName, parent));
}

void PoolManager::ClearType(const std::string& typeName) {
    auto it = m_DicObject.find(typeName);
    if (it == m_DicObject.end()) return;
    // PoolData destroys its idle nodes in Clear, so this comes before the entry is erased.
    it->second->Clear();
    m_DicObject.erase(it);
}

void PoolManager::Clear() {
    for (auto& [name, pool] : m_DicObject) pool->Clear();
    m_DicObject.clear();
}

int PoolManager::IdleCount(std::string_view typeName) const {
    auto it = m_DicObject.find(typeName);
    return it == m_DicObject.end() ? -1 : static_cast<int>(it->second->IdleCount());
}
