#pragma once
#include "engine/Component.h"

#include <string>
#include <vector>

// Named clips with a length, a playing flag, jump-to-time and an end event that calls a
// handler by name on the node or its parents. A clip's tracks move nodes below this one:
// alpha (of the widget, else the panel), position, scale, rotation (z) or the active flag,
// interpolated linearly between keys. Timed events call handlers like the end event.
class Animation : public Component {
    NM_TYPE(Animation)
public:
    struct Track {
        std::string path;      // node below this one ("" is this node)
        std::string property;  // alpha, position, scale, rotation, active
        std::vector<std::vector<float>> keys;  // [time, value...]
    };
    struct TimedEvent {
        float time = 0;
        std::string handler;
    };
    struct State {
        std::string name;
        float length = 0;
        float time = 0;
        float speed = 1;
        bool loop = false;
        std::string endHandler;  // handler invoked when the clip reaches its end
        std::vector<Track> tracks;
        std::vector<TimedEvent> events;
    };

    std::vector<State> states;
    bool playAutomatically = false;

    void ReadTemplate(const Json& data) override;
    void OnCreate() override;
    void Update(float dt) override;

    // Plays a clip from its start; the first clip when `name` is empty. False if absent.
    bool Play(std::string_view name = {});
    void Stop();
    bool IsPlaying() const { return m_nPlaying >= 0; }
    bool IsPlaying(std::string_view name) const;
    State* GetState(std::string_view name);
    // Jumps the playing (or named) clip to `time` seconds.
    void SetTime(std::string_view name, float time);
    // Applies the clip's tracks at its current time.
    void Sample(const State& state);
    const State* Current() const { return m_nPlaying >= 0 ? &states[static_cast<size_t>(m_nPlaying)] : nullptr; }

private:
    int m_nPlaying = -1;
};
