#pragma once
#include "platform/PlatformServices.h"

#include <string>

// What is wired to what: each layer calls upward only through the small hook table it
// declares (the protocol's, the story director's, the shop's, the data's, the stand-in
// providers' screens), and this is the one place that fills them. The desktop client and
// the browser build both call Install before the start scene; a test that brings up one
// layer installs that layer's part (or its own fakes).
class CompositionRoot {
public:
    // The client's services: the stand-in providers, every layer's hooks (Install) and the
    // game and content servers' addresses.
    static void Build(const PlatformServices::StandInSettings& standIns, const AdSimulationSettings& ads, std::string gameAddress,
                      std::string contentAddress);
    // The start scene, which brings the rest up; false (said on stderr) when it is missing.
    static bool StartScene();

    // The provider screens and every layer's hooks. The stand-in providers must be
    // installed first (PlatformServices).
    static void Install();
    // Every layer's hooks, each part below but the provider screens.
    static void InstallLayers();

    // NetworkManager::Hooks of the services: achievements, the play-time analytics, the
    // social sign-outs.
    static void InstallProtocol();
    // NetworkManager::Hooks the story director answers: the story type, the bad endings,
    // its end at sign-out.
    static void InstallStoryDirector();
    // ScriptManager::Hooks of analytics: starts, ends, escapes, the bad-ending video, choices.
    static void InstallStoryAnalytics();
    // The advertisement and promotion managers: the story's banner, rewarded videos, the
    // full-screen pages and the interstitial; the protocol's banner and rewarded promotions;
    // the data's promotion list.
    static void InstallAdvertisements();
    // ScriptManager::Hooks of the ending screens: the ending selector and the credits.
    static void InstallEndingPresenter();
    // UIShop::Hooks: the promotions the shop lists.
    static void InstallShop();
    // The stand-in providers' own screens are the game's dialog, list and sheet layers.
    static void InstallProviderScreens();
    // The window's text input follows the focused input field (not headless).
    static void InstallTextInput();
};
