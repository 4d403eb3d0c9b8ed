/*
 * Keeps a play state and clock per source and passes the sound itself to AudioDevice. Update moves
 * the clock and ends a clip by its length, without asking the mixer, so a channel of -1 changes
 * nothing in the state.
 */
#include "engine/audio/AudioSource.h"

#include "engine/ComponentRegistry.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/meta/Json.h"

#include <algorithm>

NM_REGISTER_COMPONENT(AudioSource);

void AudioSource::ReadTemplate(const Json& j) {
    loop = j.value("loop", loop);
    music = j.value("music", music);
    m_fVolume = std::clamp(j.value("volume", m_fVolume), 0.0f, 1.0f);
}

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Play() {
    // Halts the old sound while its channel number is still known, and clears the pause.
    Stop();
    if (!clip) return;
    m_bPlaying = true;
    m_fTime = 0;
    m_nChannel = AudioDevice::Play(*clip, loop, m_fVolume, music);
}

void AudioSource::Stop() {
    AudioDevice::Stop(m_nChannel);
    m_nChannel = -1;
    m_bPlaying = false;
    m_bPaused = false;
    m_fTime = 0;
}

void AudioSource::Pause() {
    if (!m_bPlaying || m_bPaused) return;
    m_bPaused = true;
    AudioDevice::Pause(m_nChannel);
}

void AudioSource::UnPause() {
    if (!m_bPaused) return;
    m_bPaused = false;
    AudioDevice::Resume(m_nChannel);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) return;
    ++m_nOneShots;
    // The channel is not kept, so Stop, Pause and SetVolume do not reach a one-shot.
    AudioDevice::Play(*oneShot, false, m_fVolume * volumeScale, false);
}

bool AudioSource::IsPlaying() const {
    if (!m_bPlaying || m_bPaused || !clip) return false;
    return loop || m_fTime < clip->Length();
}

void AudioSource::SetVolume(float volume) {
    m_fVolume = std::clamp(volume, 0.0f, 1.0f);
    AudioDevice::SetVolume(m_nChannel, m_fVolume);
}

void AudioSource::Update(float dt) {
    if (!m_bPlaying || m_bPaused) return;
    m_fTime += dt;
    if (!loop && clip && m_fTime >= clip->Length()) {
        m_bPlaying = false;
        // The mixer may give the finished channel to another sound, so a later Stop must not use
        // its number.
        m_nChannel = -1;
    }
}
