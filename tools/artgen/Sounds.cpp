/*
 * Builds sounds as float samples in memory and writes them as WAV files. Three generators (tone,
 * filtered noise, gliding buzz) add into a buffer they lengthen as needed, so a recipe layers
 * sounds by calling them with different start times. The named recipes choose those calls; story
 * effects and music loops are then scaled to a fixed peak, while plain effects and the theme keep
 * the gains they were given. Pseudo-random parts start from a hash of the name instead of a clock.
 */
#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace Sounds {
namespace {
const float kPi = 3.14159265358979f;

// A bell-like tone: a sine with a soft octave partial, quick attack and exponential decay.
void Tone(std::vector<float>& out, float start, float freq, float length, float gain, float decay) {
    size_t s0 = static_cast<size_t>(start * kRate);
    size_t n = static_cast<size_t>(length * kRate);
    // The buffer only ever grows here, and new samples are zero, so layers already in it survive
    // and may overlap this one. `start` must not be negative, since it becomes an unsigned offset.
    if (out.size() < s0 + n) out.resize(s0 + n, 0);
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        // The 4 ms rise (about 88 samples) and the 10 ms fall at the end bring the tone to zero at
        // both ends; a sudden step there would be heard as a click.
        float attack = std::min(1.0f, t / 0.004f);
        float release = std::min(1.0f, (length - t) / 0.01f);
        float env = attack * release * std::exp(-t * decay);
        float v = std::sin(2 * kPi * freq * t) + 0.3f * std::sin(4 * kPi * freq * t);
        out[s0 + i] += gain * env * v;
    }
}
// Deterministic white noise: the same seed gives the same samples on every machine.
struct Noise {
    // Must not be zero: the xor shifts would then return zero for good, and the noise would be a
    // constant -1.
    uint32_t state;
    float Next() {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        // Dividing by 2^31 maps the 32-bit state to 0..2, and the subtraction moves it to -1..1.
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// FNV-1a hash of the name. The lowest bit is forced on so that the result is never zero, which
// Noise could not start from.
uint32_t Seed(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char ch : name) h = (h ^ ch) * 16777619u;
    return h | 1;
}

// Noise through a one-pole low-pass (`cutoff` 0..1, small is darker), shaped by `env(t)`.
template <class Env>
void NoiseBurst(std::vector<float>& out, float start, float length, float cutoff, float gain, uint32_t seed, Env env) {
    size_t s0 = static_cast<size_t>(start * kRate), n = static_cast<size_t>(length * kRate);
    if (out.size() < s0 + n) out.resize(s0 + n, 0);
    Noise noise{seed};
    float lp = 0;
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        // Moves a fraction of the way towards the new noise value. At 1 the noise passes
        // unchanged; a small cutoff also makes the result quieter, which is why thunder pairs 0.03
        // with a gain of 2.5.
        lp += cutoff * (noise.Next() - lp);
        out[s0 + i] += gain * env(t) * lp;
    }
}

// A tone that glides from `f0` to `f1` with a buzzy odd-harmonic colour.
void Buzz(std::vector<float>& out, float start, float f0, float f1, float length, float gain) {
    size_t s0 = static_cast<size_t>(start * kRate), n = static_cast<size_t>(length * kRate);
    if (out.size() < s0 + n) out.resize(s0 + n, 0);
    float phase = 0;
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate, u = t / length;
        // The phase is summed sample by sample because the frequency changes. With sin(2 * pi *
        // f(t) * t) a glide from 180 to 240 Hz would really end at 300 Hz.
        phase += 2 * kPi * (f0 + (f1 - f0) * u) / kRate;
        float env = std::min(1.0f, t / 0.02f) * std::min(1.0f, (length - t) / 0.05f);
        out[s0 + i] += gain * env * (std::sin(phase) + 0.33f * std::sin(3 * phase) + 0.2f * std::sin(5 * phase));
    }
}

// Scales the loudest sample to `peak`, up as well as down. Silence is left alone, which avoids a
// division by zero.
void Normalise(std::vector<float>& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    if (m > 0)
        for (float& v : s) v *= peak / m;
}
}  // namespace

std::vector<float> StoryEffect(const std::string& name, int index) {
    std::vector<float> s;
    uint32_t seed = Seed(name);
    // Returns an envelope that carries its own copy of the length: 0.3 s in, 0.4 s out.
    auto fadeInOut = [](float len) { return [len](float t) { return std::min(1.0f, t / 0.3f) * std::min(1.0f, (len - t) / 0.4f); }; };
    if (name == "rain") {
        NoiseBurst(s, 0, 3.0f, 0.5f, 0.5f, seed, fadeInOut(3.0f));
        Noise drops{seed + 7};
        // Drops start between 0.1 and 2.8 s at 1000 to 4000 Hz. The last can end at 2.82 s, so
        // none lengthens the 3 s bed.
        for (int k = 0; k < 40; ++k) Tone(s, 0.1f + 2.7f * (drops.Next() * 0.5f + 0.5f), 2500 + 1500 * drops.Next(), 0.02f, 0.08f, 200);
    } else if (name == "thunder") {
        NoiseBurst(s, 0, 2.5f, 0.03f, 2.5f, seed, [](float t) { return std::min(1.0f, t / 0.05f) * std::exp(-t * 1.6f); });
    } else if (name == "wind") {
        NoiseBurst(s, 0, 3.0f, 0.04f, 1.6f, seed, [](float t) { return 0.5f + 0.5f * std::sin(t * 2.1f) * std::min(1.0f, t / 0.5f) * std::min(1.0f, (3.0f - t) / 0.5f); });
    } else if (name == "wave") {
        // The squared sine gives one swell that peaks at 1.5 s and flattens out to zero at both
        // ends.
        NoiseBurst(s, 0, 3.0f, 0.08f, 1.2f, seed, [](float t) { float u = std::sin(kPi * t / 3.0f); return u * u; });
    } else if (name == "static") {
        NoiseBurst(s, 0, 1.2f, 0.9f, 0.4f, seed, fadeInOut(1.2f));
    } else if (name == "heartbeat") {
        // Two beats 0.22 s apart, the second lower and softer, repeated at 0.8 s.
        for (int k = 0; k < 3; ++k) Tone(s, k * 0.8f, 55, 0.18f, 0.7f, 18), Tone(s, k * 0.8f + 0.22f, 50, 0.2f, 0.5f, 16);
    } else if (name == "footsteps") {
        // Adding k to the seed gives the steps different noise, so they don't sound like one
        // sample repeated.
        for (int k = 0; k < 6; ++k)
            NoiseBurst(s, k * 0.42f, 0.12f, 0.15f, 1.2f, seed + k, [](float t) { return std::exp(-t * 40); });
    } else if (name == "door") {
        Buzz(s, 0, 180, 240, 0.5f, 0.12f);
        NoiseBurst(s, 0.55f, 0.4f, 0.05f, 2.5f, seed, [](float t) { return std::exp(-t * 12); });
    } else if (name == "metal_creak") {
        Buzz(s, 0, 320, 180, 1.2f, 0.15f);
        Buzz(s, 0.2f, 410, 260, 0.9f, 0.08f);
    } else if (name == "phone_ring") {
        // Ten 80 ms notes alternate between 960 and 853 Hz for 0.8 s, then 0.6 s of silence passes
        // before the second ring at 1.4 s.
        for (int k = 0; k < 2; ++k)
            for (int b = 0; b < 10; ++b) Tone(s, k * 1.4f + b * 0.08f, b % 2 ? 853 : 960, 0.08f, 0.2f, 4);
    } else if (name == "bell") {
        Tone(s, 0, 523, 2.0f, 0.4f, 1.5f), Tone(s, 0, 1250, 1.5f, 0.15f, 2.5f);
    } else if (name == "car_engine") {
        Buzz(s, 0, 45, 70, 2.5f, 0.3f);
        NoiseBurst(s, 0, 2.5f, 0.05f, 0.6f, seed, fadeInOut(2.5f));
    } else if (name == "train") {
        // The extra 0.1 s on odd k makes the gaps alternate between 0.45 and 0.25 s: knocks at 0,
        // 0.45, 0.70, 1.15 and so on, heard as pairs.
        for (int k = 0; k < 8; ++k)
            NoiseBurst(s, k * 0.35f + (k % 2) * 0.1f, 0.1f, 0.2f, 1.4f, seed + k, [](float t) { return std::exp(-t * 30); });
        NoiseBurst(s, 0, 3.0f, 0.03f, 0.8f, seed, fadeInOut(3.0f));
    } else if (name == "tape_click") {
        NoiseBurst(s, 0, 0.05f, 0.7f, 1.5f, seed, [](float t) { return std::exp(-t * 120); });
        Tone(s, 0.06f, 140, 0.1f, 0.3f, 40);
    } else {
        // Returns at once, so a fallback sound keeps the level of Effect and skips the scaling
        // below.
        return Effect(name, index);
    }
    // The gains above therefore set only the balance between layers, not the final loudness.
    Normalise(s, 0.7f);
    return s;
}

std::vector<float> Loop(const std::string& name, float seconds) {
    std::vector<float> s(static_cast<size_t>(seconds * kRate), 0);
    bool tense = name == "TENSION" || name == "CHASE" || name == "MYSTERY";
    bool bright = name == "DAWN" || name == "LOBBY";
    // Semitone steps of each progression's chord roots from the key's root.
    static const int minor[4] = {0, -4, 3, -2}, dark[4] = {0, 1, 0, -1}, major[4] = {0, 5, -3, 7};
    const int* roots = tense ? dark : bright ? major : minor;
    // The hash picks a key 0 to 4 semitones above 220 Hz, so the highest is about 277 Hz.
    float key = 220.0f * std::pow(2.0f, static_cast<float>(Seed(name) % 5) / 12.0f);
    int notes = name == "CHASE" ? 16 : tense ? 12 : 8;
    // The four chords share the length equally. For 16 s a bar is 4 s, and a step is 0.25 s for
    // CHASE, 0.33 s for the other tense cues and 0.5 s otherwise.
    float bar = seconds / 4, step = bar / notes;
    for (int c = 0; c < 4; ++c) {
        float root = key * std::pow(2.0f, roots[c] / 12.0f);
        // Equal-tempered ratios: 1.26 is a major third (4 semitones), 1.189 a minor third (3) and
        // 1.498 a fifth (7).
        float third = root * (bright ? 1.26f : 1.189f), fifth = root * 1.498f;
        const float chord[3] = {root, third, fifth};
        for (int k = 0; k < notes; ++k) {
            // Tense cues step through the chord as root, fifth, third, the others as root, third,
            // fifth. The third note of each group of four is an octave higher.
            float f = chord[(k * (tense ? 2 : 1)) % 3] * (k % 4 == 2 ? 2.0f : 1.0f);
            float start = c * bar + k * step;
            // A note rings over the next one, but is cut at the end of the loop so that no tail
            // runs past the seam.
            Tone(s, start, f, std::min(step * 2.0f, seconds - start), tense ? 0.1f : 0.12f, tense ? 6.0f : 2.5f);
        }
        float padLen = std::min(bar, seconds - c * bar);
        Tone(s, c * bar, root / 2, padLen, 0.12f, tense ? 0.3f : 0.6f);
    }
    // Rounding of start and length can add a stray sample; this restores the exact length.
    s.resize(static_cast<size_t>(seconds * kRate));
    Normalise(s, 0.6f);
    return s;
}

std::vector<float> Effect(const std::string& name, int index) {
    std::vector<float> s;
    if (name == "btn003MenuSelect") Tone(s, 0, 1320, 0.07f, 0.35f, 60);
    else if (name == "Confirm") Tone(s, 0, 660, 0.09f, 0.35f, 20), Tone(s, 0.07f, 990, 0.16f, 0.35f, 18);
    else if (name == "Cancel") Tone(s, 0, 660, 0.09f, 0.35f, 20), Tone(s, 0.07f, 440, 0.16f, 0.35f, 18);
    else if (name == "Popup") Tone(s, 0, 880, 0.3f, 0.3f, 10), Tone(s, 0.02f, 1318, 0.28f, 0.15f, 12);
    else if (name == "ToastString") Tone(s, 0, 1046, 0.12f, 0.3f, 30);
    else {
        // A rising figure of three notes whose root follows the effect's index.
        static const float roots[] = {440, 494, 523, 587, 659, 698, 784, 880};
        // The roots repeat after eight: index 9 takes 494 Hz and plays about 494, 622 and 741 Hz.
        float root = roots[static_cast<size_t>(index) % 8];
        Tone(s, 0, root, 0.12f, 0.3f, 18);
        Tone(s, 0.06f, root * 1.26f, 0.12f, 0.25f, 18);
        Tone(s, 0.12f, root * 1.5f, 0.2f, 0.25f, 14);
    }
    return s;
}

std::vector<float> Theme(float seconds) {
    std::vector<float> s(static_cast<size_t>(seconds * kRate), 0);
    // Am - F - C - G, one chord per quarter of the loop, arpeggiated in eighths.
    const float chords[4][3] = {{220.0f, 261.63f, 329.63f}, {174.61f, 220.0f, 261.63f}, {196.0f, 261.63f, 329.63f}, {196.0f, 246.94f, 293.66f}};
    float bar = seconds / 4;
    float step = bar / 8;
    for (int c = 0; c < 4; ++c) {
        for (int k = 0; k < 8; ++k) {
            // Notes 0 to 2 climb the chord, 3 to 5 repeat it an octave higher, and 6 and 7 drop
            // back to its first two notes.
            float f = chords[c][k % 3] * (k >= 3 && k < 6 ? 2.0f : 1.0f);
            float start = c * bar + k * step;
            float len = std::min(step * 2.5f, seconds - start);
            Tone(s, start, f, len, 0.12f, 2.5f);
        }
        float padLen = std::min(bar, seconds - c * bar);
        Tone(s, c * bar, chords[c][0] / 2, padLen, 0.1f, 0.6f);
    }
    s.resize(static_cast<size_t>(seconds * kRate));
    return s;
}

bool WriteWav(const std::string& path, const std::vector<float>& samples) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data header make 36, plus the samples.
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    // From here the order is fixed by the format: PCM, one channel, sample rate, bytes per second,
    // bytes per frame, bits per sample.
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    for (float v : samples) {
        // Layers can add up beyond 1, so the value is clamped first; otherwise it would not fit 16
        // bits. Both ends map to 32767 in size.
        auto q = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
        std::fwrite(&q, 2, 1, f);
    }
    return std::fclose(f) == 0;
}
}  // namespace Sounds
