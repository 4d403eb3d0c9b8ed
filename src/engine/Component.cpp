/*
 * Forwards routine calls to the Engine singleton with this component as owner, and keeps named
 * handlers in a small vector searched in order. SendMessageUpwards combines that search with a
 * walk from a node to its root.
 */
#include "engine/Component.h"

#include "engine/Engine.h"
#include "engine/Node.h"

bool Component::IsActiveAndEnabled() const { return m_bEnabled && m_Node && m_Node->ActiveInHierarchy(); }

RoutineId Component::StartRoutine(Routine routine) { return Engine::Get().StartRoutine(this, std::move(routine)); }
void Component::StopRoutine(RoutineId id) { Engine::Get().StopRoutine(id); }
void Component::StopAllRoutines() { Engine::Get().StopRoutines(this); }

void Component::AddHandler(std::string name, std::function<void()> handler) {
    for (auto& [n, h] : m_Handlers)
        if (n == name) {
            // Replacing in place keeps each name unique in the list.
            h = std::move(handler);
            return;
        }
    m_Handlers.emplace_back(std::move(name), std::move(handler));
}

bool Component::InvokeHandler(std::string_view name) {
    for (auto& [n, h] : m_Handlers)
        if (n == name) {
            auto copy = h;  // the handler may replace itself or destroy this component
            // An empty handler still counts as found, which ends an upward search.
            if (copy) copy();
            return true;
        }
    return false;
}

bool Component::HasHandler(std::string_view name) const {
    for (const auto& [n, h] : m_Handlers)
        if (n == name) return true;
    return false;
}

bool Component::SendMessageUpwards(Node* node, std::string_view name) {
    // The return leaves both loops, so iteration never resumes after a handler has changed the
    // tree.
    for (Node* n = node; n; n = n->GetParent())
        for (const auto& c : n->Components())
            if (!c->IsDestroyed() && c->HasHandler(name)) return c->InvokeHandler(name);
    return false;
}
