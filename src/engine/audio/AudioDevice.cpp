/*
 * Drives the one mixer output of the process and builds the clips it plays. A clip gets its chunk
 * only while the device is open, so one created before Open keeps its length but makes no sound.
 * Play writes the log before it looks at the device, which is why the log fills on silent machines
 * too. Length comes from the file headers and never from the mixer.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/audio/AudioClip.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
struct State {
    bool open = false;
    std::vector<std::string> log;
};
// Built on first use, so calls made during static initialisation find it ready.
State& S() {
    static State s;
    return s;
}
// Mixer volume is a whole number from 0 to MIX_MAX_VOLUME (128): 0.5 gives 64, and 1.7 is clamped
// to 128.
int MixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

// Whether this machine can have sound at all. Without a sound card or a sound server, opening
// the mixer makes the sound library print a page of errors, so the device is not opened.
bool SoundPossible(const std::string& soundCards) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    if (const char* driver = std::getenv("SDL_AUDIODRIVER"); driver && *driver) return true;  // asked for explicitly
    // The error_code overload of exists reports a failed lookup as false instead of throwing.
    std::error_code ec;
    if (std::filesystem::exists(soundCards, ec)) return true;
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    // getenv may return null, which a std::string cannot be built from. An empty value counts as
    // unset, so the sockets are not looked up from the root folder.
    std::string runtime = run && *run ? run : "";
    for (const char* server : {"/pulse/native", "/pipewire-0"})
        if (!runtime.empty() && std::filesystem::exists(runtime + server, ec)) return true;
    if (const char* pulse = std::getenv("PULSE_SERVER"); pulse && *pulse) return true;
    return false;
#else
    (void)soundCards;
    return true;
#endif
}
}  // namespace

void AudioDevice::Open(bool silent, const std::string& soundCards) {
    // A second Open does nothing, so one Close balances the single subsystem start.
    if (S().open || silent) return;
    if (!SoundPossible(soundCards)) {
        Log::WarningOnce("AudioDevice", "AudioDevice::Open", "no sound card or sound server on this machine: the game plays silently");
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::WarningOnce("AudioDevice", "AudioDevice::Open", std::string("no audio subsystem, playing silently: ") + SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_OGG);
    // The buffer of 1024 sample frames at 44100 Hz adds about 23 ms of delay.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::WarningOnce("AudioDevice", "AudioDevice::Open", std::string("no sound device, playing silently: ") + Mix_GetError());
        // Undoes the subsystem start above, since Close returns early while `open` is false.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(16);
    // A reserved channel is skipped when the mixer picks a free one, which leaves 15 for effects
    // and voices.
    Mix_ReserveChannels(1);  // channel 0: music
    S().open = true;
}

void AudioDevice::Close() {
    if (!S().open) return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    S().open = false;
}

bool AudioDevice::IsSilent() { return !S().open; }

int AudioDevice::Play(const AudioClip& clip, bool loop, float volume, bool music) {
    auto& log = S().log;
    // Keeps the log bounded: at 257 names the oldest 128 go, leaving 129 before the new one is
    // added. Dropping a block avoids shifting the list on every play.
    if (log.size() > 256) log.erase(log.begin(), log.begin() + 128);
    log.push_back(clip.Name());
    if (!S().open || !clip.Chunk()) return -1;
    auto* chunk = static_cast<Mix_Chunk*>(clip.Chunk());
    // Music names channel 0 and so replaces what plays there; -1 asks for the first free channel.
    // The last argument counts repeats, with -1 for endless and 0 for a single play.
    int channel = Mix_PlayChannel(music ? 0 : -1, chunk, loop ? -1 : 0);
    // A channel keeps the volume of its previous sound, so it is set for each play, once the
    // channel is known.
    if (channel >= 0) Mix_Volume(channel, MixVolume(volume));
    return channel;
}

// The check for a negative channel matters here and in the three methods below: to the mixer -1
// means every channel, so a source that holds none would affect all sounds.
void AudioDevice::Stop(int channel) {
    if (S().open && channel >= 0) Mix_HaltChannel(channel);
}
void AudioDevice::Pause(int channel) {
    if (S().open && channel >= 0) Mix_Pause(channel);
}
void AudioDevice::Resume(int channel) {
    if (S().open && channel >= 0) Mix_Resume(channel);
}
void AudioDevice::SetVolume(int channel, float volume) {
    if (S().open && channel >= 0) Mix_Volume(channel, MixVolume(volume));
}

const std::vector<std::string>& AudioDevice::PlayLog() { return S().log; }
void AudioDevice::ClearPlayLog() { S().log.clear(); }

AudioClip::~AudioClip() {
    if (m_Chunk) Mix_FreeChunk(static_cast<Mix_Chunk*>(m_Chunk));
}

std::shared_ptr<AudioClip> AudioClip::LoadBuiltIn(const std::string& path) {
    auto bytes = Resources::LoadBytes(path, {".ogg", ".wav"});
    if (!bytes) return nullptr;
    // The clip is named by the last part of the path: "Sounds/click" gives "click", and a path
    // without a slash is kept whole.
    return FromBytes(*bytes, path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1));
}

std::shared_ptr<AudioClip> AudioClip::Silent(std::string name, float seconds) {
    std::shared_ptr<AudioClip> c(new AudioClip());
    c->m_sName = std::move(name);
    c->m_fLength = seconds;
    return c;
}

// Only an unknown length rejects the bytes. When the mixer cannot decode them, the clip is still
// returned with a null chunk, so its timing works and Play returns -1.
std::shared_ptr<AudioClip> AudioClip::FromBytes(const std::vector<uint8_t>& bytes, std::string name) {
    float length = ReadLength(bytes);
    if (length < 0) {
        Log::WarningOnce("AudioClip:" + name, "AudioClip::FromBytes", name + " is neither WAV nor Ogg Vorbis");
        return nullptr;
    }
    std::shared_ptr<AudioClip> c(new AudioClip());
    c->m_sName = std::move(name);
    c->m_fLength = length;
    if (!AudioDevice::IsSilent()) {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        // The 1 makes the mixer close `rw`, on failure too. The chunk holds decoded samples of its
        // own, so `bytes` need not outlive this call.
        c->m_Chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!c->m_Chunk) Log::WarningOnce("AudioClip:" + c->m_sName, "AudioClip::FromBytes", c->m_sName + ": " + Mix_GetError());
    }
    return c;
}

namespace {
// Reads four bytes, lowest first; the caller must make sure that `i + 3` is inside the buffer.
uint32_t U32(const std::vector<uint8_t>& b, size_t i) { return b[i] | (b[i + 1] << 8) | (b[i + 2] << 16) | (static_cast<uint32_t>(b[i + 3]) << 24); }

// Walks the RIFF chunks, which start after the 12-byte file header, and divides the data size by
// the bytes per second from "fmt ": 352800 / 176400 gives 2 seconds. "fmt " has to come before
// "data", else the result is -1.
float WavLength(const std::vector<uint8_t>& b) {
    uint32_t byteRate = 0;
    for (size_t i = 12; i + 8 <= b.size();) {
        uint32_t size = U32(b, i + 4);
        if (std::equal(b.begin() + static_cast<long>(i), b.begin() + static_cast<long>(i) + 4, "fmt ") && i + 8 + 16 <= b.size())
            byteRate = U32(b, i + 8 + 8);
        if (std::equal(b.begin() + static_cast<long>(i), b.begin() + static_cast<long>(i) + 4, "data"))
            return byteRate ? static_cast<float>(std::min<size_t>(size, b.size() - i - 8)) / static_cast<float>(byteRate) : -1;
        i += 8 + size + (size & 1);
    }
    return -1;
}

float OggLength(const std::vector<uint8_t>& b) {
    // Sample rate from the Vorbis identification header, samples from the last page's
    // granule position.
    static const uint8_t vorbis[] = {0x01, 'v', 'o', 'r', 'b', 'i', 's'};
    auto id = std::search(b.begin(), b.begin() + static_cast<long>(std::min<size_t>(b.size(), 512)), std::begin(vorbis), std::end(vorbis));
    if (id == b.end() || static_cast<size_t>(id - b.begin()) + 16 > b.size()) return -1;
    // The rate follows the 7 signature bytes, a 4-byte version and a 1-byte channel count, hence
    // offset 12.
    uint32_t rate = U32(b, static_cast<size_t>(id - b.begin()) + 12);
    if (rate == 0) return -1;
    // Scans backwards so that the first match is the last page. The decrement inside the condition
    // lets index 0 be tested without the unsigned counter wrapping.
    for (size_t i = b.size() >= 27 ? b.size() - 27 : 0; i-- > 0;) {
        if (b[i] == 'O' && b[i + 1] == 'g' && b[i + 2] == 'g' && b[i + 3] == 'S' && i + 14 <= b.size()) {
            // The 64-bit position is joined from two halves, low one first; 88200 samples at a
            // rate of 44100 give 2 seconds.
            uint64_t granule = U32(b, i + 6) | (static_cast<uint64_t>(U32(b, i + 10)) << 32);
            return static_cast<float>(static_cast<double>(granule) / rate);
        }
    }
    return -1;
}
}  // namespace

// The size checks come first because the comparisons read fixed offsets.
float AudioClip::ReadLength(const std::vector<uint8_t>& b) {
    if (b.size() >= 12 && std::equal(b.begin(), b.begin() + 4, "RIFF") && std::equal(b.begin() + 8, b.begin() + 12, "WAVE")) return WavLength(b);
    if (b.size() >= 4 && std::equal(b.begin(), b.begin() + 4, "OggS")) return OggLength(b);
    return -1;
}
