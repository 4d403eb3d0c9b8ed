#pragma once

// Whether something lies over the story: a popup, any screen not the story's own (the shop,
// the settings, the log, an interstitial, whatever a screen opens from there), or a network's
// full-screen advertisement page.
class StoryCover {
public:
    static bool IsCovered();
};
