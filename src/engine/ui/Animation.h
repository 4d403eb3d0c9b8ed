#pragma once
#include "engine/Component.h"

#include <string>
#include <vector>

// Named clips with a length, a playing flag, jump-to-time and an end event that calls a
// handler by name on the node or its parents. Clip tracks (what a clip moves) are read by
// the UI toolkit's animation player.
class Animation : public Component {
    NM_TYPE(Animation)
public:
    struct State {
        std::string name;
        float length = 0;
        float time = 0;
        float speed = 1;
        bool loop = false;
        std::string endHandler;  // handler invoked when the clip reaches its end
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
    const State* Current() const { return m_nPlaying >= 0 ? &states[static_cast<size_t>(m_nPlaying)] : nullptr; }

private:
    int m_nPlaying = -1;
};
