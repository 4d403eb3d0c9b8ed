/*
 * Reads clips from a template and plays one at a time, applying its tracks to nodes and calling
 * named handlers. Play picks a clip and resets its time, Update advances it, and Sample writes the
 * interpolated values for that time. m_nPlaying is an index into states, or -1 when stopped, so
 * states must not shrink while a clip plays. Handlers run in the middle of Update and may stop,
 * switch or destroy the animation.
 */
#include "engine/ui/Animation.h"

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/Template.h"
#include "engine/meta/RecordJson.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIWidget.h"

NM_REGISTER_COMPONENT(Animation);

void Animation::ReadTemplate(const Json& j) {
    playAutomatically = TemplateValue(j, "playAutomatically", playAutomatically);
    if (auto it = j.find("clips"); it != j.end() && it->is_array()) {
        for (const auto& c : *it) {
            if (!c.is_object()) continue;
            State s;
            s.name = c.value("name", std::string());
            s.length = c.value("length", 0.0f);
            s.speed = c.value("speed", 1.0f);
            s.loop = c.value("loop", false);
            s.endHandler = c.value("onEnd", std::string());
            if (auto t = c.find("tracks"); t != c.end() && t->is_array())
                for (const auto& tj : *t) {
                    if (!tj.is_object()) continue;
                    Track tr;
                    tr.path = tj.value("path", std::string());
                    tr.property = tj.value("property", std::string());
                    if (auto k = tj.find("keys"); k != tj.end() && k->is_array())
                        for (const auto& key : *k) {
                            if (!key.is_array() || key.empty()) continue;
                            std::vector<float> v;
                            for (const auto& n : key)
                                if (n.is_number()) v.push_back(n.get<float>());
                                else if (n.is_boolean()) v.push_back(n.get<bool>() ? 1.0f : 0.0f);
                            // A stored key therefore has at least its time at index 0, which
                            // SampleKeys reads unchecked.
                            if (!v.empty()) tr.keys.push_back(std::move(v));
                        }
                    s.tracks.push_back(std::move(tr));
                }
            if (auto e = c.find("events"); e != c.end() && e->is_array())
                for (const auto& ej : *e)
                    if (ej.is_object()) s.events.push_back({ej.value("time", 0.0f), ej.value("handler", std::string())});
            states.push_back(std::move(s));
        }
    }
}

void Animation::OnCreate() {
    if (playAutomatically && !states.empty()) Play();
}

// With duplicate names the first clip wins. Sampling at once shows the start pose without waiting
// for the next Update.
bool Animation::Play(std::string_view name) {
    for (size_t i = 0; i < states.size(); ++i) {
        if (name.empty() || states[i].name == name) {
            m_nPlaying = static_cast<int>(i);
            states[i].time = 0;
            Sample(states[i]);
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

// An empty name means the playing clip, and nothing happens if none plays. A named clip is posed
// without being started.
void Animation::SetTime(std::string_view name, float time) {
    State* s = name.empty() ? (m_nPlaying >= 0 ? &states[static_cast<size_t>(m_nPlaying)] : nullptr) : GetState(name);
    if (s) {
        s->time = time;
        Sample(*s);
    }
}

namespace {
// Keys must be in ascending time order. With keys [0, 0] and [1, 10], t = 0.25 gives f = 0.25 and
// the value 2.5. Outside the keys the first or last value holds. Two keys at the same time make a
// jump: at that time the first counts, just after it the second.
std::vector<float> SampleKeys(const std::vector<std::vector<float>>& keys, float t) {
    if (keys.empty()) return {};
    if (t <= keys.front()[0]) return {keys.front().begin() + 1, keys.front().end()};
    for (size_t i = 1; i < keys.size(); ++i) {
        const auto& a = keys[i - 1];
        const auto& b = keys[i];
        if (t > b[0]) continue;
        float span = b[0] - a[0];
        float f = span > 0 ? (t - a[0]) / span : 1;
        std::vector<float> v;
        // The shorter key sets how many values come out; a key holding only a time yields none,
        // and Sample then skips the track.
        for (size_t k = 1; k < a.size() && k < b.size(); ++k) v.push_back(a[k] + (b[k] - a[k]) * f);
        return v;
    }
    return {keys.back().begin() + 1, keys.back().end()};
}
}  // namespace

void Animation::Sample(const State& state) {
    for (const Track& tr : state.tracks) {
        Node* target = tr.path.empty() ? GetNode() : GetNode()->Find(tr.path);
        if (!target) continue;
        std::vector<float> v = SampleKeys(tr.keys, state.time);
        if (v.empty()) continue;
        if (tr.property == "alpha") {
            if (auto* w = target->GetComponent<UIWidget>()) w->alpha = v[0];
            else if (auto* p = target->GetComponent<UIPanel>()) p->alpha = v[0];
        } else if (tr.property == "position" && v.size() >= 2) {
            // Two values move x and y and keep the node's own z.
            target->localPosition = {v[0], v[1], v.size() > 2 ? v[2] : target->localPosition.z};
        } else if (tr.property == "scale") {
            // One value scales x and y alike: {2} gives (2, 2, 1).
            target->localScale = {v[0], v.size() > 1 ? v[1] : v[0], 1};
        } else if (tr.property == "rotation") {
            target->localRotation = {0, 0, v[0]};
        } else if (tr.property == "active") {
            // Interpolation applies to the flag too, so keys [0, false] and [1, true] switch the
            // node on at t = 0.5, not at 1.
            target->SetActive(v[0] >= 0.5f);
        }
    }
}

void Animation::Update(float dt) {
    if (m_nPlaying < 0) return;
    // A handler may destroy this component, so self is tested before members are touched again.
    Ref<Animation> self(this);
    size_t index = static_cast<size_t>(m_nPlaying);
    State& s = states[index];
    float before = s.time;
    s.time += dt * s.speed;
    bool ended = s.time >= s.length;
    // A looping clip of length 0 would never leave the loop below, so it ends like a plain one.
    // With length 1, time 1.2 wraps to 0.2, keeping the overshoot.
    if (ended && s.loop && s.length > 0) {
        while (s.time >= s.length) s.time -= s.length;
        ended = false;
    }
    // Clamped so that the final pose is exact however far the frame overshot.
    if (ended) s.time = s.length;
    Sample(s);
    // Walks a copy, so the handler name being passed on stays valid even if the handler destroys
    // the animation.
    for (const auto& ev : std::vector<TimedEvent>(s.events)) {
        // The window includes its start but not its end, so an event on the border of two frames
        // fires in the later one. The last frame has no successor, hence the small extension: with
        // length 1 and before = 0.9, an event at 1 still fires.
        if (ev.time >= before && ev.time < s.time + (ended ? 1e-4f : 0.0f) && !ev.handler.empty()) {
            Component::SendMessageUpwards(GetNode(), ev.handler);
            if (!self || m_nPlaying != static_cast<int>(index)) return;
        }
    }
    if (!ended) return;
    // Cleared before the end handler runs, so a handler can start the next clip without having it
    // stopped here afterwards.
    m_nPlaying = -1;
    if (!s.endHandler.empty()) {
        std::string handler = s.endHandler;  // the handler may destroy this animation
        Component::SendMessageUpwards(GetNode(), handler);
    }
}
