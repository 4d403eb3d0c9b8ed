#pragma once
#include "data/records/Constants.h"
#include "engine/meta/Record.h"

#include <vector>

// The player's settings on the device; these defaults apply when none are stored.
struct CONFIG_DATA {
    bool BGM_SOUND = true;
    bool EFFECT_SOUND = true;
    bool VIBRATE = true;
    bool PUSH = true;
    bool VOICE = true;
    kLOGIN_TYPE LOGIN_TYPE = kLOGIN_TYPE::None;
    int BUNDLE_VERSION = 0;  // content version of the last complete download
    kVOICE_DOWNLOAD VoiceDownload = kVOICE_DOWNLOAD::None;
    // Reading speeds chosen in the settings: 0 slow, 1 normal, 2 fast.
    int TEXT_SPEED = 1;
    int AUTO_SPEED = 1;
    NM_RECORD(CONFIG_DATA, BGM_SOUND, EFFECT_SOUND, VIBRATE, PUSH, VOICE, LOGIN_TYPE, BUNDLE_VERSION, VoiceDownload, TEXT_SPEED, AUTO_SPEED)
};

// Character codes whose profile the player has opened.
struct PROFILE_ACHIEVE_DATA {
    std::vector<int> COMPLETE;
    NM_RECORD(PROFILE_ACHIEVE_DATA, COMPLETE)
};
