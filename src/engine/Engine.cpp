/*
 * Runs the frame loop and owns the scene's root nodes, the list of components and the running
 * routines. Tick takes input, updates components, steps routines and carries out queued destroys
 * before it renders. Callbacks may create, stop or destroy things at nearly every step, so loops
 * use fixed counts and indices, and removal is mostly a mark that a later step of the frame acts
 * on.
 */
#include "engine/Engine.h"

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/ui/UIEventSystem.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace {
double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

Engine& Engine::Get() {
    static Engine engine;
    return engine;
}

Engine::Engine() : m_dRealStart(SteadySeconds()) {}

double Engine::RealTime() const { return m_bManualClock ? m_dManualReal : SteadySeconds() - m_dRealStart; }

// Carries the current reading across the switch so RealTime does not jump. If the manual clock
// stands at 15 when the steady clock reads 200, the start becomes 185 and the next real reading is
// 15 again.
void Engine::UseManualClock(bool manual) {
    if (manual == m_bManualClock) return;
    // Must be read before the flag changes, since RealTime picks its clock by that flag.
    m_dManualReal = RealTime();
    m_bManualClock = manual;
    m_dRealStart = SteadySeconds() - m_dManualReal;
}

void Engine::Tick(float dt) {
    ++m_nFrame;
    m_fDeltaTime = dt;
    m_dTime += dt;
    if (m_bManualClock) m_dManualReal += dt;

    m_Input.BeginFrame();
    if (m_InputSource) m_InputSource->Poll(m_Input);
    UIEventSystem::Process(m_Input);

    // A component added during this loop gets its first Update next frame. Indexing, unlike an
    // iterator, also survives the vector growing.
    const size_t count = m_Components.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = m_Components[i].Get();
        if (c && !c->m_bDestroyRequested && c->IsActiveAndEnabled()) c->Update(dt);
    }
    StepRoutines();
    FlushDestroys();
    // Runs after the flush, so references to components destroyed this frame already read null and
    // are dropped.
    std::erase_if(m_Components, [](const Ref<Component>& r) { return r == nullptr; });
    m_bFrameDrawn = m_Renderer && m_Renderer->Render();
}

Vector2 Engine::ScreenToWorld(Vector2 p) const {
    // The screen's centre is the world origin. With screen and view both 720 by 1280, pixel (720,
    // 640) gives (360, 0).
    return {(p.x / m_vScreen.x - 0.5f) * m_vView.x, (p.y / m_vScreen.y - 0.5f) * m_vView.y};
}

Vector2 Engine::WorldToScreen(Vector2 w) const {
    return {(w.x / m_vView.x + 0.5f) * m_vScreen.x, (w.y / m_vView.y + 0.5f) * m_vScreen.y};
}

void Engine::SetApplicationFocus(bool focus) {
    m_bFocus = focus;
    const size_t count = m_Components.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = m_Components[i].Get();
        // Disabled and inactive components are told as well, unlike in Tick.
        if (c && !c->m_bDestroyRequested) c->OnApplicationFocus(focus);
    }
}

Node* Engine::FindWithTag(std::string_view tag) const {
    if (tag.empty()) return nullptr;
    Node* found = nullptr;
    for (const auto& root : m_Roots) {
        root->Visit([&](Node* n) {
            // The visit goes on after a match, so the test on found keeps the first one.
            if (!found && !n->m_bDestroyRequested && n->GetTag() == tag) found = n;
        });
        if (found) break;
    }
    return found;
}

Node* Engine::FindRoot(std::string_view name) const {
    for (const auto& root : m_Roots)
        if (root->GetName() == name && !root->m_bDestroyRequested) return root.get();
    return nullptr;
}

void Engine::RegisterComponent(Component* c) { m_Components.emplace_back(c); }

void Engine::AdoptRoot(std::unique_ptr<Node> node) { m_Roots.push_back(std::move(node)); }

std::unique_ptr<Node> Engine::ReleaseRoot(Node* node) {
    for (auto it = m_Roots.begin(); it != m_Roots.end(); ++it) {
        if (it->get() == node) {
            // Ownership moves out before the erase, which would otherwise delete the node.
            std::unique_ptr<Node> owned = std::move(*it);
            m_Roots.erase(it);
            return owned;
        }
    }
    return nullptr;
}

void Engine::Destroy(Object* object) {
    if (!object || object->m_bDestroying || object->m_bDestroyRequested) return;
    // Set at once, so the object gets no further Update and tag or root lookups pass over it while
    // it waits in the queue.
    object->m_bDestroyRequested = true;
    m_DestroyQueue.emplace_back(object);
}

void Engine::DestroyImmediate(Object* object) { DestroyNow(object); }

void Engine::DestroyNow(Object* object) {
    if (!object || object->m_bDestroying || object->LifeToken().expired()) return;
    // Stops a second entry when OnDestroy asks to destroy the same object.
    object->m_bDestroying = true;
    if (auto* node = dynamic_cast<Node*>(object)) {
        std::vector<Node*> subtree;
        node->Visit([&](Node* n) { subtree.push_back(n); });
        for (Node* n : subtree) {
            n->m_bDestroying = true;
            for (auto& c : n->m_Components) {
                if (c->m_bDestroying) continue;
                c->m_bDestroying = true;
                StopRoutines(c.get());
                c->OnDestroy();
            }
        }
        // A separate pass, so every OnDestroy in the subtree has run before EndLife is called on
        // its nodes and components.
        for (Node* n : subtree) {
            for (auto& c : n->m_Components) c->EndLife();
            n->EndLife();
        }
        // Takes the node from whichever list owns it, the parent's or the roots; the reset then
        // deletes it.
        std::unique_ptr<Node> owned = node->m_Parent ? node->m_Parent->DetachChild(node) : ReleaseRoot(node);
        owned.reset();
    } else if (auto* comp = dynamic_cast<Component*>(object)) {
        StopRoutines(comp);
        comp->OnDestroy();
        comp->EndLife();
        if (comp->m_Node) comp->m_Node->RemoveComponent(comp);
    }
}

void Engine::FlushDestroys() {
    // Repeats until nothing is queued, so objects that an OnDestroy queues go in the same frame.
    while (!m_DestroyQueue.empty()) {
        // The batch is moved out because Destroy may append to the queue while it is being walked.
        auto batch = std::move(m_DestroyQueue);
        m_DestroyQueue.clear();
        for (auto& ref : batch)
            if (Object* o = ref.Get()) DestroyNow(o);
    }
}

RoutineId Engine::StartRoutine(Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    // Ids start at 1, so 0 means that nothing was started.
    if (!h) return 0;
    RoutineId id = ++m_nNextRoutine;
    // Listed before it first runs, so the routine can already be stopped by its owner during
    // Begin. The local handle stays usable if the vector grows meanwhile.
    m_Routines.push_back({id, Ref<Component>(owner), h, false});
    Routine::Begin(h);
    if (h.done()) StopRoutine(id);
    return id;
}

void Engine::StopRoutine(RoutineId id) {
    for (auto& e : m_Routines)
        if (e.id == id) e.stopped = true;
}

void Engine::StopRoutines(const Component* owner) {
    // Entries whose owner is already gone are marked too.
    for (auto& e : m_Routines)
        if (e.owner.Get() == owner || e.owner == nullptr) e.stopped = true;
}

double Engine::SecondsToNextRoutine() const {
    double next = std::numeric_limits<double>::infinity();
    for (const auto& e : m_Routines) {
        if (e.stopped || !e.handle) continue;
        double at = Routine::WakeAt(e.handle);
        if (at <= 0) return 0;
        // At game time 10, wake times 12.5 and 11 give 1 second; an overdue timer gives 0.
        next = std::min(next, std::max(0.0, at - m_dTime));
    }
    return next;
}

void Engine::StepRoutines() {
    // Handles are destroyed only here, never while one of them may be running.
    const size_t count = m_Routines.size();
    // Routines started during this pass have already run to their first wait in StartRoutine, and
    // get their first step next frame.
    for (size_t i = 0; i < count; ++i) {
        RoutineEntry& e = m_Routines[i];
        if (e.stopped) continue;
        Component* owner = e.owner.Get();
        if (!owner || owner->m_bDestroying) {
            e.stopped = true;
            continue;
        }
        // An inactive owner only pauses its routines; they stay listed and resume with it.
        if (!owner->IsActiveAndEnabled()) continue;
        Routine::Handle h = e.handle;
        RoutineId id = e.id;
        bool done = Routine::Step(h);
        if (done) StopRoutine(id);  // e may have moved: entries can be added while stepping
    }
    for (auto& e : m_Routines)
        if (e.stopped && e.handle) {
            e.handle.destroy();
            e.handle = {};
        }
    std::erase_if(m_Routines, [](const RoutineEntry& e) { return !e.handle; });
}

// Clears the scene, but game time, the frame count, the clock, and the renderer and input source
// pointers carry on. Routine ids are not reused either.
void Engine::Reset() {
    m_DestroyQueue.clear();
    while (!m_Roots.empty()) DestroyNow(m_Roots.back().get());
    for (auto& e : m_Routines)
        if (e.handle) e.handle.destroy();
    m_Routines.clear();
    m_Components.clear();
    m_Input = {};
    UIEventSystem::Reset();
    m_bQuit = false;
    m_bFocus = true;
}
