#pragma once
#include "core/Constants.h"
#include "engine/meta/Enum.h"

#include <functional>
#include <string>

// What the layers above the story plug in (analytics, advertisements, the ending selector
// and the credits), filled by the composition root (app/CompositionRoot.cpp). An absent
// hook is skipped; see each line for what happens then.
struct StoryHooks {
    // What a rewarded video reports.
    NM_NESTED_ENUM(kVIDEO_RESULT, None, Rewarded, NotLoaded, Cancel)

    std::function<void(int dirIndex)> storyStart, storyEnd;
    std::function<void(int dirIndex, int line)> storyEscape, adBadEnding;
    // kind: "SelectImgPurchase", "SelectImgChoice", "SelectNormalPurchase" or "SelectNormalChoice".
    std::function<void(const std::string& kind, int dirIndex, int line, int select)> selectAnalytics;
    std::function<void()> showBanner, hideBanner;
    // True while a full-screen advertisement page of a network is up. Absent: never.
    std::function<bool()> fullScreenAdShowing;
    // Shows a rewarded video for the placement; the callback gets its result once.
    // Absent: the video counts as not loaded.
    std::function<void(kAD placement, std::function<void(kVIDEO_RESULT)>)> showRewardedVideo;
    // Pushes the interstitial with a promotion entry and `onClose` as its close callback;
    // false when there is no entry (the caller continues at once). Absent: never shown.
    std::function<bool(std::function<void()> onClose)> showInterstitial;
    // Absent: the happy ending plays without asking.
    std::function<void(std::function<void()> trueEnding, std::function<void()> happyEnding)> showEndingSelector;
    // Shows the credits of an ending (they return to the lobby). Absent: straight to the lobby path.
    std::function<void(int scenNumber)> showCredit;

    // The one table of the game (ScriptManager::GetHooks is the same).
    static StoryHooks& Get() {
        static StoryHooks hooks;
        return hooks;
    }
};
