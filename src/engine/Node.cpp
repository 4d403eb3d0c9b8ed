/*
 * Builds and walks the scene tree, in which a parent owns its children through unique_ptr and a
 * child points back with a plain m_Parent. Moving a node hands over that ownership, through the
 * engine for roots, so the node's address stays the same. World position and scale are computed on
 * each call by climbing the parents; nothing is cached.
 */
#include "engine/Node.h"

#include "engine/Engine.h"

Node* Node::Create(std::string name, Node* parent) {
    std::unique_ptr<Node> node(new Node(std::move(name)));
    Node* raw = node.get();
    if (parent) {
        raw->m_Parent = parent;
        raw->m_nLayer = parent->m_nLayer;
        parent->m_Children.push_back(std::move(node));
    } else {
        Engine::Get().AdoptRoot(std::move(node));
    }
    return raw;
}

Node::~Node() = default;

bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n; n = n->m_Parent)
        if (!n->m_bActive) return false;
    return true;
}

void Node::ResetLocalTransform() {
    localPosition = {};
    localRotation = {};
    localScale = Vector3::One();
}

Vector3 Node::WorldScale() const {
    Vector3 s = localScale;
    for (const Node* p = m_Parent; p; p = p->m_Parent) s = {s.x * p->localScale.x, s.y * p->localScale.y, s.z * p->localScale.z};
    return s;
}

Vector3 Node::WorldPosition() const {
    Vector3 pos = localPosition;
    // Each step scales, then offsets, from the nearest parent up: local x 3 under a root at 10
    // with scale 2 gives 3 * 2 + 10 = 16.
    for (const Node* p = m_Parent; p; p = p->m_Parent) {
        pos = {pos.x * p->localScale.x, pos.y * p->localScale.y, pos.z * p->localScale.z};
        pos = pos + p->localPosition;
    }
    return pos;
}

void Node::SetWorldPosition(Vector3 world) {
    if (!m_Parent) {
        localPosition = world;
        return;
    }
    Vector3 origin = m_Parent->WorldPosition();
    Vector3 scale = m_Parent->WorldScale();
    // Inverts WorldPosition: x 16 under that root gives (16 - 10) / 2 = 3. A zero scale divides by
    // 1, which avoids infinities.
    auto safe = [](float v) { return v == 0 ? 1.0f : v; };
    localPosition = {(world.x - origin.x) / safe(scale.x), (world.y - origin.y) / safe(scale.y), (world.z - origin.z) / safe(scale.z)};
}

void Node::SetParent(Node* parent, bool worldPositionStays) {
    // Moving a node under itself or a descendant would make an ownership cycle cut off from the
    // scene.
    if (parent == m_Parent || parent == this || (parent && parent->IsChildOf(this))) return;
    // Taken before detaching, since DetachChild clears m_Parent.
    Vector3 world = WorldPosition();
    std::unique_ptr<Node> self = m_Parent ? m_Parent->DetachChild(this) : Engine::Get().ReleaseRoot(this);
    if (!self) return;
    m_Parent = parent;
    if (parent) parent->m_Children.push_back(std::move(self));
    else Engine::Get().AdoptRoot(std::move(self));
    if (worldPositionStays) SetWorldPosition(world);
}

bool Node::IsChildOf(const Node* ancestor) const {
    for (const Node* p = m_Parent; p; p = p->m_Parent)
        if (p == ancestor) return true;
    return false;
}

Node* Node::Find(std::string_view path) const {
    const Node* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "a//b" equals "a/b" and an empty path returns this node.
        if (part.empty()) continue;
        if (part == "..") {
            cur = cur->m_Parent;
            if (!cur) return nullptr;
            continue;
        }
        const Node* next = nullptr;
        // The first child of that name wins, active or not; one waiting for destruction is passed
        // over.
        for (const auto& ch : cur->m_Children)
            if (!ch->m_bDestroyRequested && ch->m_sName == part) {
                next = ch.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Node*>(cur);
}

void Node::Visit(const std::function<void(Node*)>& fn) {
    fn(this);
    // Indexing with a fresh size lets fn append children, which could invalidate iterators; those
    // are visited too.
    for (size_t i = 0; i < m_Children.size(); ++i) m_Children[i]->Visit(fn);
}

Component* Node::Attach(std::unique_ptr<Component> c, bool callCreate) {
    Component* raw = c.get();
    raw->m_Node = this;
    m_Components.push_back(std::move(c));
    Engine::Get().RegisterComponent(raw);
    // Runs last, so OnCreate already finds m_Node set and the component registered.
    if (callCreate) raw->OnCreate();
    return raw;
}

std::unique_ptr<Node> Node::DetachChild(Node* child) {
    for (auto it = m_Children.begin(); it != m_Children.end(); ++it) {
        if (it->get() == child) {
            // Moved out first, as erasing the entry would otherwise destroy the child.
            std::unique_ptr<Node> owned = std::move(*it);
            m_Children.erase(it);
            owned->m_Parent = nullptr;
            return owned;
        }
    }
    return nullptr;
}

void Node::RemoveComponent(Component* c) {
    std::erase_if(m_Components, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
}
