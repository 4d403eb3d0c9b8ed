/*
 * Turns text into samples through espeak-ng, which hands its audio to a callback. Say selects the
 * voice, points the shared target at its own buffer, waits for the synthesis to finish and
 * converts the result to the common rate. The target and the library's voice settings are global,
 * so calls must not overlap.
 */
#include "Speech.h"

#include "Sounds.h"

#include <espeak-ng/speak_lib.h>

#include <cstdint>
#include <cstdlib>

namespace Speech {
namespace {

std::vector<float>* g_Target = nullptr;
int g_nRate = 0;

int Collect(short* wav, int count, espeak_EVENT*) {
    // espeak-ng passes a null `wav` to mark the end of the synthesis.
    if (wav && g_Target)
        for (int i = 0; i < count; ++i) g_Target->push_back(wav[i] / 32768.0f);
    return 0;
}

// espeak-ng speaks at its own rate; bring it to ours by linear interpolation.
std::vector<float> Resample(const std::vector<float>& in, int from) {
    if (from == Sounds::kRate || in.empty()) return in;
    size_t n = static_cast<size_t>(static_cast<double>(in.size()) * Sounds::kRate / from);
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i) {
        double pos = static_cast<double>(i) * from / Sounds::kRate;
        size_t k = static_cast<size_t>(pos);
        double t = pos - static_cast<double>(k);
        // The last position may have no right neighbour, so both indexes stop at the final sample.
        float a = in[std::min(k, in.size() - 1)], b = in[std::min(k + 1, in.size() - 1)];
        out[i] = static_cast<float>(a + (b - a) * t);
    }
    return out;
}

// Some variants (f3's breath noise) draw on libc rand(); seeding it from what is said keeps a
// voice file the same bytes on every run, whatever was said before it.
unsigned SeedFor(const std::string& text, const std::string& voice, int pitch, int rate) {
    uint32_t h = 2166136261u;
    auto mix = [&h](const std::string& s) {
        for (unsigned char c : s) h = (h ^ c) * 16777619u;
        // The byte 0xff does not occur in UTF-8, so it separates the fields: "ab" + "c" and "a" +
        // "bc" hash differently.
        h = (h ^ 0xffu) * 16777619u;
    };
    mix(text);
    mix(voice);
    mix(std::to_string(pitch) + "/" + std::to_string(rate));
    return h;
}

}  // namespace

bool Init() {
    // Runs on the first call only; a failure is remembered too and not tried again.
    static bool ready = [] {
        g_nRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (g_nRate <= 0) return false;
        espeak_SetSynthCallback(Collect);
        return espeak_SetVoiceByName("ko") == EE_OK;
    }();
    return ready;
}

std::vector<float> Say(const std::string& text, const std::string& variant, int pitch, int rate) {
    std::vector<float> samples;
    if (!Init() || text.empty()) return samples;
    std::string voice = variant.empty() ? "ko" : "ko+" + variant;
    // An unknown variant falls back to the plain voice.
    if (espeak_SetVoiceByName(voice.c_str()) != EE_OK && espeak_SetVoiceByName("ko") != EE_OK) return samples;
    espeak_SetParameter(espeakPITCH, pitch, 0);
    espeak_SetParameter(espeakRATE, rate, 0);
    g_Target = &samples;
    std::srand(SeedFor(text, voice, pitch, rate));
    // The size includes the terminating zero.
    espeak_ERROR e = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    espeak_Synchronize();
    g_Target = nullptr;
    if (e != EE_OK) return {};
    return Resample(samples, g_nRate);
}

}  // namespace Speech
