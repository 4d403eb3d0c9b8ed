/*
 * Keeps a queue of inactive nodes made from one template and lends them out by component. MakeOne
 * supplies both the initial stock and later growth; Push puts a node back at the end of the queue,
 * and Pop takes from the front.
 */
#include "core/PoolData.h"

#include "core/ZpObject.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Template.h"

PoolData::PoolData(Transform* trans, std::string path, int count) : m_sPrefabPath(std::move(path)), m_CacheTransform(trans) {
    if (m_sPrefabPath.empty()) return;
    for (int i = 0; i < count; ++i) {
        Node* n = MakeOne();
        // Stops at the first failed instantiation; Pop tries again when the queue is empty.
        if (!n) break;
        m_ListObject.emplace_back(n);
    }
}

Node* PoolData::MakeOne() {
    if (m_sPrefabPath.empty()) return nullptr;
    Node* n = Template::Instantiate(m_sPrefabPath, m_CacheTransform.Get());
    if (n) n->SetActive(false);
    return n;
}

void PoolData::Push(Node* node) {
    if (!node) return;
    node->SetActive(false);
    node->SetParent(m_CacheTransform.Get());
    m_ListObject.emplace_back(node);
}

void PoolData::Push(ZpObject* obj) {
    if (obj) Push(obj->GetNode());
}

Component* PoolData::Pop(std::string_view typeName, Transform* parent) {
    // Instances destroyed while idle are skipped.
    while (!m_ListObject.empty() && !m_ListObject.front()) m_ListObject.pop_front();
    if (m_ListObject.empty()) {
        Node* n = MakeOne();
        if (!n) return nullptr;
        m_ListObject.emplace_back(n);
    }
    Node* node = m_ListObject.front().Get();
    m_ListObject.pop_front();
    node->SetParent(parent);
    // Reset after the move, so the identity values are relative to the new parent.
    node->ResetLocalTransform();
    for (const auto& c : node->Components())
        if (!c->IsDestroyed() && c->GetTypeName() == typeName) return c.get();
    // Without a component of that name, the node's ZpObject is returned instead, so the typed Pop
    // still has to cast.
    return node->GetComponent<ZpObject>();
}

void PoolData::Clear() {
    for (auto& ref : m_ListObject)
        if (Node* n = ref.Get()) Engine::Get().Destroy(n);
    m_ListObject.clear();
    // With no path MakeOne returns null, so a cleared pool cannot grow again.
    m_sPrefabPath.clear();
    m_CacheTransform.Reset();
}
