#include "engine/ui/Animation.h"

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/meta/RecordJson.h"

NM_REGISTER_COMPONENT(Animation);

void Animation::ReadTemplate(const Json& j) {
    playAutomatically = j.value("playAutomatically", playAutomatically);
    if (auto it = j.find("clips"); it != j.end() && it->is_array()) {
        for (const auto& c : *it) {
            if (!c.is_object()) continue;
            State s;
            s.name = c.value("name", std::string());
            s.length = c.value("length", 0.0f);
            s.speed = c.value("speed", 1.0f);
            s.loop = c.value("loop", false);
            s.endHandler = c.value("onEnd", std::string());
            states.push_back(std::move(s));
        }
    }
}

void Animation::OnCreate() {
    if (playAutomatically && !states.empty()) Play();
}

bool Animation::Play(std::string_view name) {
    for (size_t i = 0; i < states.size(); ++i) {
        if (name.empty() || states[i].name == name) {
            m_nPlaying = static_cast<int>(i);
            states[i].time = 0;
            return true;
        }
    }
    return false;
}

void Animation::Stop() { m_nPlaying = -1; }

bool Animation::IsPlaying(std::string_view name) const {
    return m_nPlaying >= 0 && states[static_cast<size_t>(m_nPlaying)].name == name;
}

Animation::State* Animation::GetState(std::string_view name) {
    for (auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

void Animation::SetTime(std::string_view name, float time) {
    State* s = name.empty() ? (m_nPlaying >= 0 ? &states[static_cast<size_t>(m_nPlaying)] : nullptr) : GetState(name);
    if (s) s->time = time;
}

void Animation::Update(float dt) {
    if (m_nPlaying < 0) return;
    State& s = states[static_cast<size_t>(m_nPlaying)];
    s.time += dt * s.speed;
    if (s.time < s.length) return;
    if (s.loop && s.length > 0) {
        while (s.time >= s.length) s.time -= s.length;
        return;
    }
    s.time = s.length;
    m_nPlaying = -1;
    if (!s.endHandler.empty()) {
        std::string handler = s.endHandler;  // the handler may destroy this animation
        Component::SendMessageUpwards(GetNode(), handler);
    }
}
