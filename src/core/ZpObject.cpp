/*
 * Gives scene components their shared operations on the owning node: activation, parent, tag,
 * layer and a one-time dispose callback. The node is reached through cached refs, and Show and
 * Hide have GameManager recheck the top layer once the active state has changed.
 */
#include "core/ZpObject.h"

#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Layers.h"
#include "engine/Node.h"

Node* ZpObject::CacheGameObject() {
    // An empty ref is looked up again on the next call, so the cache can still fill later.
    if (!m_CacheGameObject) m_CacheGameObject = Ref<Node>(GetNode());
    return m_CacheGameObject.Get();
}

Transform* ZpObject::CacheTransform() {
    if (!m_CacheTransform) m_CacheTransform = Ref<Node>(GetNode());
    return m_CacheTransform.Get();
}

void ZpObject::DisposeObject() {
    if (m_ActionOfDispose) {
        // Moved out and cleared before the call, so a callback that disposes the object again is
        // not run twice and may set a new callback.
        auto action = std::move(m_ActionOfDispose);
        m_ActionOfDispose = nullptr;
        action();
    }
}

void ZpObject::Show() {
    if (Node* n = CacheGameObject()) n->SetActive(true);
    GameManager::Instance()->CheckTopLayer();
}

void ZpObject::Hide() {
    if (Node* n = CacheGameObject()) n->SetActive(false);
    GameManager::Instance()->CheckTopLayer();
}

void ZpObject::SetParent(Transform* parent, bool init) {
    Node* n = CacheTransform();
    if (!n) return;
    n->SetParent(parent);
    if (init) n->ResetLocalTransform();
}

void ZpObject::SetParent(std::string_view tag, bool init) {
    if (tag.empty()) return;
    if (Node* target = Engine::Get().FindWithTag(tag)) SetParent(target, init);
}

void ZpObject::SetTag(std::string_view tagName) {
    if (Node* n = CacheGameObject()) n->SetTag(std::string(tagName));
}

void ZpObject::SetLayer(std::string_view layerName, bool includeChild) {
    Node* n = CacheGameObject();
    int layer = Layers::NameToLayer(layerName);
    // A node already on the layer ends the call here, so its children are not visited either, even
    // with includeChild.
    if (!n || layer < 0 || n->GetLayer() == layer) return;
    if (includeChild) n->Visit([layer](Node* each) { each->SetLayer(layer); });
    else n->SetLayer(layer);
}

void ZpObject::SetLayer(int layerIndex, bool includeChild) {
    Node* n = CacheGameObject();
    if (!n || n->GetLayer() == layerIndex) return;
    SetLayer(Layers::LayerToName(layerIndex), includeChild);
}
