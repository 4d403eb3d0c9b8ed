/*
 * Turns each input frame into press, drag, click, wheel and selection calls. Process handles
 * pointer down, movement, wheel and pointer up in that order, so a tap that starts and ends within
 * one frame still clicks. The pressed node, drag state and selected input live in one static State
 * between frames, held through Ref because handlers may destroy them.
 */
#include "engine/ui/UIEventSystem.h"

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/ui/BoxCollider.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIScrollView.h"

#include <cmath>

namespace {
struct State {
    Ref<Node> pressed;
    Vector2 start, last;
    bool dragging = false;
    Ref<UIInput> selected;
};
State& S() {
    static State s;
    return s;
}

template <class Fn>
void ForHandlers(Node* node, Fn fn) {
    if (!node) return;
    // A snapshot, since a handler may add or destroy components; those gone by their turn are
    // skipped.
    std::vector<Ref<Component>> comps;
    for (const auto& c : node->Components())
        if (!c->IsDestroyed() && c->IsEnabled()) comps.emplace_back(c.get());
    for (auto& ref : comps)
        if (Component* c = ref.Get())
            if (auto* h = dynamic_cast<IPointerHandler*>(c)) fn(h);
}
}  // namespace

Node* UIEventSystem::PressedNode() { return S().pressed.Get(); }
UIInput* UIEventSystem::SelectedInput() { return S().selected.Get(); }

void UIEventSystem::Select(UIInput* input) {
    UIInput* old = S().selected.Get();
    if (old == input) return;
    // Stored before the callbacks, so an OnSelect that asks for the selected input sees the new
    // one.
    S().selected = Ref<UIInput>(input);
    if (old) old->OnSelect(false);
    if (input) input->OnSelect(true);
}

// Forgets the selected input without calling its OnSelect(false).
void UIEventSystem::Reset() { S() = State(); }

void UIEventSystem::Process(const InputFrame& in) {
    State& s = S();
    Engine& e = Engine::Get();
    if (in.pointerDown) {
        BoxCollider* hit = BoxCollider::Raycast(e.ScreenToWorld(in.pointerPosition));
        Node* node = hit ? hit->GetNode() : nullptr;
        s.pressed = Ref<Node>(node);
        s.start = s.last = in.pointerPosition;
        s.dragging = false;
        UIInput* input = node ? node->GetComponent<UIInput>() : nullptr;
        // A press on empty space or on a node without an input passes null and so deselects.
        Select(input);
        ForHandlers(node, [](IPointerHandler* h) { h->OnPress(true); });
    }
    if (Node* pressed = s.pressed.Get(); pressed && (in.pointerHeld || in.pointerUp)) {
        Vector2 p = in.pointerPosition;
        Vector2 fromStart = p - s.start;
        // Measured in device pixels and latched until release: moving back to the start does not
        // turn a drag into a click.
        if (!s.dragging && std::hypot(fromStart.x, fromStart.y) > kDragThreshold) s.dragging = true;
        if (s.dragging && (p.x != s.last.x || p.y != s.last.y)) {
            Vector2 delta = e.ScreenToWorld(p) - e.ScreenToWorld(s.last);
            ForHandlers(pressed, [delta](IPointerHandler* h) { h->OnDrag(delta); });
            if (UIScrollView* sv = pressed->GetComponentInParent<UIScrollView>()) sv->Drag(delta);
        }
        // Updated below the threshold too, so the first drag step covers one frame's movement, not
        // the whole way from the start.
        s.last = p;
    }
    if (in.wheel != 0) {
        // The wheel scrolls the list under the pointer, as a drag of a few lines would.
        BoxCollider* hit = BoxCollider::Raycast(e.ScreenToWorld(in.pointerPosition));
        if (UIScrollView* sv = hit ? hit->GetNode()->GetComponentInParent<UIScrollView>() : nullptr)
            sv->Drag({in.wheel * kWheelStep, -in.wheel * kWheelStep});
    }
    if (in.pointerUp) {
        Ref<Node> pressed = s.pressed;
        // Cleared before the handlers run, so PressedNode is already null in them; the local Ref
        // tracks whether the node survives.
        s.pressed.Reset();
        if (Node* node = pressed.Get()) {
            ForHandlers(node, [](IPointerHandler* h) { h->OnPress(false); });
            BoxCollider* hit = BoxCollider::Raycast(e.ScreenToWorld(in.pointerPosition));
            // The click needs the node to outlive its release handlers and still be front-most
            // under the pointer.
            if (!s.dragging && pressed.Get() && hit && hit->GetNode() == pressed.Get())
                ForHandlers(pressed.Get(), [](IPointerHandler* h) { h->OnClick(); });
        }
        s.dragging = false;
    }
}
