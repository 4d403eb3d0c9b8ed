#pragma once
#include <string>
#include <vector>

class AudioClip;

// The sound output: SDL2_mixer when a device opens, else silent. Channel 0 is kept for music;
// effects and voices take free channels. Every play is also written to a short log, so tests
// can see what sounded on the silent device.
class AudioDevice {
public:
    // Tries the mixer unless `silent`; a failure falls back to silence (logged once). Without a
    // sound card (`soundCards`, the folder of their devices) or sound server it is not tried.
    static void Open(bool silent, const std::string& soundCards = "/dev/snd");
    static void Close();
    static bool IsSilent();

    // Returns a channel, or -1 when nothing plays (silent device, no chunk).
    static int Play(const AudioClip& clip, bool loop, float volume, bool music);
    static void Stop(int channel);
    static void Pause(int channel);
    static void Resume(int channel);
    static void SetVolume(int channel, float volume);

    // Names of the clips played since the last ClearPlayLog (tests, diagnostics).
    static const std::vector<std::string>& PlayLog();
    static void ClearPlayLog();
};
