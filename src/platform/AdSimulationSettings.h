#pragma once
#include "engine/meta/Record.h"

#include <string>

// How the simulated advertisement networks of this machine behave, so a test or a person can
// try every outcome. Times are seconds of frame time.
struct AdSimulationSettings {
    bool VIDEO_AVAILABLE = true;      // false: no video ever becomes available
    float VIDEO_LOAD_SECONDS = 0;     // a video becomes available this long after start and after each showing
    bool VIDEO_SHOW_FAILS = false;    // showing a video fails
    float VIDEO_SECONDS = 15;         // length of a video; closed before its end it pays nothing
    bool OFFERWALL_AVAILABLE = true;
    float OFFERWALL_LOAD_SECONDS = 0;
    bool OFFERWALL_SHOW_FAILS = false;
    std::string OFFERWALL_CREDITS = "10";  // "credits" reported for a completed offer, as the network sends it
    bool OFFERWALL_CREDITS_FAIL = false;   // asking for the credits fails
    bool BANNER_AVAILABLE = true;
    bool INTERSTITIAL_AVAILABLE = true;    // false: loading fails
    float INTERSTITIAL_LOAD_SECONDS = 0.5f;
    bool INTERSTITIAL_SHOW_FAILS = false;
    bool SECOND_OFFERWALL_AVAILABLE = true;  // false: the content request fails
    int SECOND_OFFERWALL_CREDITS = 10;       // currency earned for a completed offer
    NM_RECORD(AdSimulationSettings, VIDEO_AVAILABLE, VIDEO_LOAD_SECONDS, VIDEO_SHOW_FAILS, VIDEO_SECONDS, OFFERWALL_AVAILABLE,
              OFFERWALL_LOAD_SECONDS, OFFERWALL_SHOW_FAILS, OFFERWALL_CREDITS, OFFERWALL_CREDITS_FAIL, BANNER_AVAILABLE,
              INTERSTITIAL_AVAILABLE, INTERSTITIAL_LOAD_SECONDS, INTERSTITIAL_SHOW_FAILS, SECOND_OFFERWALL_AVAILABLE,
              SECOND_OFFERWALL_CREDITS)
};
