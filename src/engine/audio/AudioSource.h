#pragma once
#include "engine/Component.h"

#include <memory>

class AudioClip;

// A player in the scene (music, effects, voice). Play runs `clip` (looping when `loop`);
// PlayOneShot fires a clip that may overlap others. Playing time is counted in game time, so
// IsPlaying reads the same on the silent device: a one-shot clip stops at its length.
class AudioSource : public Component {
    NM_TYPE(AudioSource)
public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool music = false;  // the music player takes the reserved channel

    void ReadTemplate(const Json& j) override;
    void Update(float dt) override;
    void OnDestroy() override;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);
    bool IsPlaying() const;
    bool IsPaused() const { return m_bPaused; }
    float GetTime() const { return m_fTime; }
    float GetVolume() const { return m_fVolume; }
    void SetVolume(float volume);
    // How many one-shots were fired (tests).
    int OneShotCount() const { return m_nOneShots; }

private:
    float m_fVolume = 1;
    float m_fTime = 0;
    bool m_bPlaying = false;
    bool m_bPaused = false;
    int m_nChannel = -1;
    int m_nOneShots = 0;
};
