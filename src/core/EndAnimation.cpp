/*
 * Relays the end of an animation, first to the named handlers and then to the callback. OnCreate
 * registers both entry points under their own names.
 */
#include "core/EndAnimation.h"

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/meta/Json.h"

NM_REGISTER_COMPONENT(EndAnimation);

void EndAnimation::ReadTemplate(const Json& j) {
    if (auto it = j.find("callbacks"); it != j.end() && it->is_array())
        for (const auto& h : *it)
            if (h.is_string()) m_ListOfHandler.push_back(h.get<std::string>());
}

void EndAnimation::OnCreate() {
    AddHandler("__END_ANIMATION__", [this] { __END_ANIMATION__(); });
    AddHandler("__END_ANIMATION_INACTIVE_", [this] { __END_ANIMATION_INACTIVE_(); });
}

void EndAnimation::__END_ANIMATION__() {
    // A handler may destroy this component or change its list, so the reference is tested before
    // each step and the loop walks a copy.
    Ref<EndAnimation> self(this);
    for (const std::string& h : std::vector<std::string>(m_ListOfHandler)) {
        if (!self) return;
        Component::SendMessageUpwards(GetNode()->GetParent(), h);
    }
    if (self && m_Callback) {
        // The copy keeps the function alive while it runs, even if it clears m_Callback through
        // DisposeObject.
        auto cb = m_Callback;
        cb();
    }
}

void EndAnimation::__END_ANIMATION_INACTIVE_() { GetNode()->SetActive(false); }

void EndAnimation::DisposeObject() {
    m_Callback = nullptr;
    m_ListOfHandler.clear();
    ZpObject::DisposeObject();
}
