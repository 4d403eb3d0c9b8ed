#pragma once
#include "core/Constants.h"
#include "core/SingletonGameObject.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class AudioClip;
class AudioSource;

// Drives the three players of the start scene: looping music, one-shot effects that may
// overlap, and voices. Music and effects are cached by name (a failed load too, so it is not
// retried); voices are not. A player's volume is also its switch: 0 is off.
class SoundManager : public SingletonGameObject<SoundManager> {
    NM_TYPE(SoundManager)
public:
    void OnCreate() override;
    void OnDestroy() override;

    void SetAudioSourceForBGMTag(kTAG tag);
    void SetAudioSourceForEffectTag(kTAG tag);
    void SetAudioSourceForVoiceTag(kTAG tag);
    void SetBGMRootPath(std::string path) { m_sBGMRootPath = std::move(path); }
    void SetEffectRootPath(std::string path) { m_sEffectRootPath = std::move(path); }
    void SetVoiceRootPath(std::string path) { m_sVoiceRootPath = std::move(path); }

    // Music from a content package (root path + key + ".ogg").
    void PlayBGM(kBUNDLE bundleName, const std::string& key);
    // Music from the built-in resources (root path + key).
    void PlayBGM(const std::string& key);
    void PlayBGM(kSOUND_BGM key) { PlayBGM(EnumName(key)); }
    // The same clip as the one playing keeps playing; another replaces it, looping.
    void PlayBGM(const std::shared_ptr<AudioClip>& clip);
    void StopBGM(bool fadeOut = false);

    // Effects from a content package (root path + key + ".wav").
    void PlayEffect(kBUNDLE bundleName, const std::string& key, float volume = 1);
    void PlayEffect(kBUNDLE bundleName, kSOUND_EFFECT key, float volume = 1) { PlayEffect(bundleName, EnumName(key), volume); }
    void PlayEffect(float volume, kBUNDLE bundleName, const std::string& key) { PlayEffect(bundleName, key, volume); }
    // Effects from the built-in resources (root path + key).
    void PlayEffect(kSOUND_EFFECT key, float volume = 1) { PlayEffect(EnumName(key), volume); }
    void PlayEffect(const std::string& key, float volume = 1);
    // Nothing when the clip is missing or effects are off (volume 0).
    void PlayEffect(const std::shared_ptr<AudioClip>& clip, float volume);
    void StopEffect();

    // Plays a voice from a package; its length in seconds, 0 when nothing plays.
    float PlayVoice(kBUNDLE bundleName, const std::string& fileName, const std::string& extension);
    void PauseVoice();
    void ResumeVoice();
    bool IsPlayVoice() const;

    void SetBGMVolume(float vol);
    void SetEffectVolume(float vol);
    void SetVoiceVolume(float vol);
    float GetBGMVolume() const { return m_fBGMVolume; }
    float GetEffectVolume() const;
    float GetVoiceVolume() const;

    void Clear();
    void DisposeObject() override;

    AudioSource* BGMSource() const { return m_AudioSourceForBGM.Get(); }
    AudioSource* EffectSource() const { return m_AudioSourceForEffect.Get(); }
    AudioSource* VoiceSource() const { return m_AudioSourceForVoice.Get(); }
    size_t CachedEffectCount() const { return m_DicEffect.size(); }
    size_t CachedBGMCount() const { return m_DicBGM.size(); }

    // How a clip is read from a content package (package, full asset path); installed by the
    // resource loader. Without it package sounds are missing.
    using BundleClipLoader = std::function<std::shared_ptr<AudioClip>(kBUNDLE, const std::string&)>;
    static void SetBundleClipLoader(BundleClipLoader loader);
    // How a built-in clip is read (default: the engine's built-in resources); tests replace it.
    using BuiltInClipLoader = std::function<std::shared_ptr<AudioClip>(const std::string&)>;
    static void SetBuiltInClipLoader(BuiltInClipLoader loader);

private:
    std::shared_ptr<AudioClip> CachedClip(std::map<std::string, std::shared_ptr<AudioClip>>& cache, const std::string& key,
                                          const std::function<std::shared_ptr<AudioClip>()>& load);

    std::map<std::string, std::shared_ptr<AudioClip>> m_DicBGM;
    std::map<std::string, std::shared_ptr<AudioClip>> m_DicEffect;
    Ref<AudioSource> m_AudioSourceForBGM;
    Ref<AudioSource> m_AudioSourceForEffect;
    Ref<AudioSource> m_AudioSourceForVoice;
    std::string m_sBGMRootPath = "Sound/BGM/";
    std::string m_sEffectRootPath = "Sound/Effect/";
    std::string m_sVoiceRootPath = "Sound/Voice/";
    float m_fBGMVolume = 1;
};
