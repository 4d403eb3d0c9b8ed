#pragma once
#include "engine/Component.h"

#include <functional>
#include <string>
#include <string_view>

class Node;

// A screen of the simulated ad networks (a video, a banner, an interstitial, an offerwall),
// drawn above every game screen as a real network's own view would be, and the networks'
// frame clock. The networks own the nodes; `tick` runs once per frame.
class LocalAdScreen : public Component {
    NM_TYPE(LocalAdScreen)
public:
    std::function<void(float dt)> tick;
    void Update(float dt) override {
        if (tick) tick(dt);
    }

    // Builds the template at `path` under the UI root (the scene root without one), with this
    // component on its root; null when the template is missing (logged).
    static LocalAdScreen* Open(std::string_view path);
    // A node that only ticks.
    static LocalAdScreen* Clock(std::string name);
    // Sets the text of the label at `path` below the screen's root; nothing when it is absent.
    void SetText(std::string_view path, const std::string& text);
    // Sets the fill of the filled sprite at `path` (0..1).
    void SetProgress(std::string_view path, float value);
    // Goes at the end of the frame; safe inside one of its own handlers.
    void Close();
    // The back key, as a network's own full-screen view takes it: the front-most shown screen
    // with a close button closes as that button would. False when none is shown, so the game
    // beneath gets the key.
    static bool TakeBackKey();
};
