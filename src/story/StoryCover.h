#pragma once

// Whether something lies over the story: a network's full-screen advertisement page (no
// layer; the caller says whether one is up), a popup, or any screen not the story's own (the
// shop, the settings, the log, an interstitial, whatever a screen opens from there).
class StoryCover {
public:
    static bool IsCovered(bool fullScreenAdShowing);
};
