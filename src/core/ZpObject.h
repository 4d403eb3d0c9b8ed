#pragma once
#include "engine/Component.h"
#include "engine/meta/Enum.h"

#include <functional>
#include <string_view>

class Node;
using Transform = Node;

// Base of every managed scene component: layers, slots, pooled items, scene singletons.
class ZpObject : public Component {
public:
    Node* CacheGameObject();
    Transform* CacheTransform();

    // Runs the dispose callback once, then clears it.
    virtual void DisposeObject();
    virtual void Initialization() {}
    // Set the node active / inactive, then let the layer stack recheck its top layer.
    virtual void Show();
    virtual void Hide();
    // A value of any enumeration; receivers match it by member name (ExtensionManager::Parse).
    virtual void Notify(const EnumValue& value) {}

    // Re-parents the node; with init the local transform is reset.
    void SetParent(Transform* parent, bool init);
    // The same to the node carrying `tag`; nothing for an empty or unknown tag.
    void SetParent(std::string_view tag, bool init);
    void SetTag(std::string_view tagName);
    void SetLayer(std::string_view layerName, bool includeChild);
    void SetLayer(int layerIndex, bool includeChild);
    void SetDisposeCallback(std::function<void()> callback) { m_ActionOfDispose = std::move(callback); }

protected:
    Ref<Node> m_CacheGameObject;
    Ref<Node> m_CacheTransform;
    std::function<void()> m_ActionOfDispose;
};
