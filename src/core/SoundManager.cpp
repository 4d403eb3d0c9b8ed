/*
 * Plays music, effects and voice through three audio sources that are looked up by scene tag.
 * Names are turned into clips by replaceable loaders, one for bundles and one for built-in files;
 * music and effect clips are cached by name, while voice clips are loaded for each call. Until a
 * channel's source has been set, its play calls do nothing. Creating the manager also installs the
 * touch-sound hook in GameManager, and destroying it removes the hook.
 */
#include "core/SoundManager.h"

#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

namespace {
// A function-local static is built on first use, so a loader can be set at any point of start-up.
// It begins empty, and FromBundle then yields no clip.
SoundManager::BundleClipLoader& BundleLoader() {
    static SoundManager::BundleClipLoader loader;
    return loader;
}
SoundManager::BuiltInClipLoader& BuiltInLoader() {
    static SoundManager::BuiltInClipLoader loader = [](const std::string& path) { return AudioClip::LoadBuiltIn(path); };
    return loader;
}
std::shared_ptr<AudioClip> FromBundle(kBUNDLE bundle, const std::string& path) {
    return BundleLoader() ? BundleLoader()(bundle, path) : nullptr;
}
AudioSource* SourceWithTag(kTAG tag) {
    Node* n = Engine::Get().FindWithTag(EnumName(tag));
    return n ? n->GetComponent<AudioSource>() : nullptr;
}
}  // namespace

void SoundManager::SetBundleClipLoader(BundleClipLoader loader) { BundleLoader() = std::move(loader); }
void SoundManager::SetBuiltInClipLoader(BuiltInClipLoader loader) {
    // Passing an empty loader restores the default one.
    BuiltInLoader() = loader ? std::move(loader) : [](const std::string& path) { return AudioClip::LoadBuiltIn(path); };
}

void SoundManager::OnCreate() {
    // The layer stack plays the touch sound through here without depending on sound.
    GameManager::s_PlayTouchSound = [](const SOUND_EVENT_ON_TOUCH& e) {
        // Looks the manager up at each touch instead of capturing this, so the hook holds no
        // pointer to one instance.
        SoundManager* sm = SoundManager::Instance();
        // The bundle is used only when the flag is set and a bundle is given; otherwise the name
        // goes to the built-in loader.
        if (e.USE_BUNDLE && e.BUNDLE) sm->PlayEffect(*e.BUNDLE, e.FILENAME, e.VOLUME);
        else sm->PlayEffect(e.FILENAME, e.VOLUME);
    };
}

void SoundManager::OnDestroy() { GameManager::s_PlayTouchSound = nullptr; }

void SoundManager::SetAudioSourceForBGMTag(kTAG tag) {
    // When the tag finds no source, the one set before stays in use. The same holds for effects
    // and voice.
    if (AudioSource* s = SourceWithTag(tag)) {
        m_AudioSourceForBGM = Ref<AudioSource>(s);
        s->music = true;
        s->loop = true;
    }
}
void SoundManager::SetAudioSourceForEffectTag(kTAG tag) {
    if (AudioSource* s = SourceWithTag(tag)) m_AudioSourceForEffect = Ref<AudioSource>(s);
}
void SoundManager::SetAudioSourceForVoiceTag(kTAG tag) {
    if (AudioSource* s = SourceWithTag(tag)) m_AudioSourceForVoice = Ref<AudioSource>(s);
}

// Runs `load` only on a miss. The key is the bare name, without bundle or root path, so whichever
// overload loads a name first fills the entry for both.
std::shared_ptr<AudioClip> SoundManager::CachedClip(std::map<std::string, std::shared_ptr<AudioClip>>& cache, const std::string& key,
                                                    const std::function<std::shared_ptr<AudioClip>()>& load) {
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, load()).first;  // a failed load stays cached as missing
    return it->second;
}

void SoundManager::PlayBGM(kBUNDLE bundleName, const std::string& key) {
    if (key.empty()) return;
    // Bundle paths carry the extension, while the built-in overload passes the name without one.
    PlayBGM(CachedClip(m_DicBGM, key, [&] { return FromBundle(bundleName, m_sBGMRootPath + key + ".ogg"); }));
}

void SoundManager::PlayBGM(const std::string& key) {
    if (key.empty()) return;
    PlayBGM(CachedClip(m_DicBGM, key, [&] { return BuiltInLoader()(m_sBGMRootPath + key); }));
}

void SoundManager::PlayBGM(const std::shared_ptr<AudioClip>& clip) {
    AudioSource* player = m_AudioSourceForBGM.Get();
    if (!clip || !player) return;
    // Asking for the track already set leaves it running instead of starting it over, so screens
    // may request their music freely.
    if (player->clip && player->clip->Name() == clip->Name()) return;
    player->Stop();
    player->clip = clip;
    player->loop = true;
    player->Play();
}

void SoundManager::StopBGM(bool) {
    AudioSource* player = m_AudioSourceForBGM.Get();
    if (!player || !player->IsPlaying()) return;
    player->Stop();
    // Dropping the clip lets the same track start again, since PlayBGM ignores a request for the
    // name still set on the source.
    player->clip = nullptr;
}

void SoundManager::PlayEffect(kBUNDLE bundleName, const std::string& key, float volume) {
    if (key.empty()) return;
    PlayEffect(CachedClip(m_DicEffect, key, [&] { return FromBundle(bundleName, m_sEffectRootPath + key + ".wav"); }), volume);
}

void SoundManager::PlayEffect(const std::string& key, float volume) {
    if (key.empty()) return;
    PlayEffect(CachedClip(m_DicEffect, key, [&] { return BuiltInLoader()(m_sEffectRootPath + key); }), volume);
}

void SoundManager::PlayEffect(const std::shared_ptr<AudioClip>& clip, float volume) {
    AudioSource* player = m_AudioSourceForEffect.Get();
    // A source volume of zero means effects are muted. This must be tested before SetVolume, which
    // would overwrite the zero and unmute them.
    if (!clip || !player || player->GetVolume() == 0) return;
    player->SetVolume(volume);
    player->clip = clip;
    player->PlayOneShot(clip);
}

void SoundManager::StopEffect() {
    if (AudioSource* p = m_AudioSourceForEffect.Get()) p->Stop();
}

// Returns the clip's length so the caller can time what follows, or 0 when nothing was started.
float SoundManager::PlayVoice(kBUNDLE bundleName, const std::string& fileName, const std::string& extension) {
    AudioSource* player = m_AudioSourceForVoice.Get();
    if (!player) return 0;
    // The previous line is cut off before the volume test, so it stops even when the new one will
    // not be played.
    if (player->clip) player->Stop();
    if (player->GetVolume() == 0) return 0;
    auto clip = FromBundle(bundleName, m_sVoiceRootPath + fileName + extension);
    if (!clip) return 0;
    player->clip = clip;
    player->loop = false;
    player->Play();
    return clip->Length();
}

void SoundManager::PauseVoice() {
    if (AudioSource* p = m_AudioSourceForVoice.Get()) p->Pause();
}
void SoundManager::ResumeVoice() {
    if (AudioSource* p = m_AudioSourceForVoice.Get()) p->UnPause();
}
bool SoundManager::IsPlayVoice() const {
    AudioSource* p = m_AudioSourceForVoice.Get();
    return p && p->IsPlaying();
}

void SoundManager::SetBGMVolume(float vol) {
    // Remembered even when no music source is set yet.
    m_fBGMVolume = vol;
    if (AudioSource* p = m_AudioSourceForBGM.Get()) p->SetVolume(vol);
}
void SoundManager::SetEffectVolume(float vol) {
    if (AudioSource* p = m_AudioSourceForEffect.Get()) p->SetVolume(vol);
}
void SoundManager::SetVoiceVolume(float vol) {
    if (AudioSource* p = m_AudioSourceForVoice.Get()) p->SetVolume(vol);
}
float SoundManager::GetEffectVolume() const {
    AudioSource* p = m_AudioSourceForEffect.Get();
    return p ? p->GetVolume() : 0;
}
float SoundManager::GetVoiceVolume() const {
    AudioSource* p = m_AudioSourceForVoice.Get();
    return p ? p->GetVolume() : 0;
}

void SoundManager::Clear() {
    for (auto* ref : {&m_AudioSourceForBGM, &m_AudioSourceForEffect, &m_AudioSourceForVoice})
        if (AudioSource* p = ref->Get()) p->Stop();
    // Emptying the caches also forgets failed loads, so those names are tried again on their next
    // use.
    m_DicBGM.clear();
    m_DicEffect.clear();
}

void SoundManager::DisposeObject() {
    m_DicBGM.clear();
    m_DicEffect.clear();
    ZpObject::DisposeObject();
    // Destroys the whole node, after the base class has done its own disposal; the next Instance
    // call then builds a new manager whose sources must be set again.
    Engine::Get().Destroy(GetNode());
}
