#pragma once
#include "engine/Component.h"
#include "engine/meta/Math.h"

#include <memory>
#include <string>
#include <vector>

// A scene node: name, tag, render layer, active flag, transform and components. A node owns
// its children and components; root nodes are owned by the engine. There is no separate
// transform object: a transform handle is the node itself.
class Node final : public Object {
    NM_TYPE(Node)
public:
    // Creates a node under `parent`, or as a scene root when parent is null.
    static Node* Create(std::string name, Node* parent = nullptr);
    ~Node() override;

    const std::string& GetName() const { return m_sName; }
    void SetName(std::string name) { m_sName = std::move(name); }
    const std::string& GetTag() const { return m_sTag; }
    void SetTag(std::string tag) { m_sTag = std::move(tag); }
    int GetLayer() const { return m_nLayer; }
    void SetLayer(int layer) { m_nLayer = layer; }

    bool ActiveSelf() const { return m_bActive; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active) { m_bActive = active; }
    bool m_bDontDestroyOnLoad = false;

    Vector3 localPosition;
    Vector3 localRotation;  // Euler angles in degrees; UI uses z only
    Vector3 localScale = Vector3::One();
    void ResetLocalTransform();
    // World position and scale through the parents (rotation is not composed).
    Vector3 WorldPosition() const;
    Vector3 WorldScale() const;
    void SetWorldPosition(Vector3 world);

    Node* GetParent() const { return m_Parent; }
    // Moves the node (with its subtree) under `parent` (null: to the scene root). With
    // worldPositionStays the world position is kept, else the local transform is.
    void SetParent(Node* parent, bool worldPositionStays = false);
    size_t ChildCount() const { return m_Children.size(); }
    Node* GetChild(size_t i) const { return i < m_Children.size() ? m_Children[i].get() : nullptr; }
    // Node by "a/b/c" path from here, following child names (".." goes to the parent); null
    // when any step is missing.
    Node* Find(std::string_view path) const;
    bool IsChildOf(const Node* ancestor) const;
    // Depth-first visit of this node and every descendant.
    void Visit(const std::function<void(Node*)>& fn);

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c), true);
        return raw;
    }
    // Attaches a component made elsewhere (the component registry); OnCreate runs when
    // callCreate is set, else the caller runs it (template instantiation).
    Component* Attach(std::unique_ptr<Component> c, bool callCreate);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : m_Components)
            if (!c->IsDestroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (auto* t = GetComponent<T>()) return t;
        for (const auto& ch : m_Children)
            if (includeInactive || ch->ActiveSelf())
                if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->m_Parent)
            if (auto* t = n->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_Components; }

private:
    friend class Engine;
    explicit Node(std::string name) : m_sName(std::move(name)) {}
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        for (const auto& c : m_Components)
            if (!c->IsDestroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (const auto& ch : m_Children)
            if (includeInactive || ch->ActiveSelf()) ch->CollectInChildren<T>(out, includeInactive);
    }
    std::unique_ptr<Node> DetachChild(Node* child);
    void RemoveComponent(Component* c);

    std::string m_sName;
    std::string m_sTag;
    int m_nLayer = 0;
    bool m_bActive = true;
    Node* m_Parent = nullptr;
    std::vector<std::unique_ptr<Node>> m_Children;
    std::vector<std::unique_ptr<Component>> m_Components;
};

// The transform handle the game code speaks of.
using Transform = Node;
