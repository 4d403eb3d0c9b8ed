#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Sounds {
namespace {
const float kPi = 3.14159265358979f;

// A bell-like tone: a sine with a soft octave partial, quick attack and exponential decay.
void Tone(std::vector<float>& out, float start, float freq, float length, float gain, float decay) {
    size_t s0 = static_cast<size_t>(start * kRate);
    size_t n = static_cast<size_t>(length * kRate);
    if (out.size() < s0 + n) out.resize(s0 + n, 0);
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        float attack = std::min(1.0f, t / 0.004f);
        float release = std::min(1.0f, (length - t) / 0.01f);
        float env = attack * release * std::exp(-t * decay);
        float v = std::sin(2 * kPi * freq * t) + 0.3f * std::sin(4 * kPi * freq * t);
        out[s0 + i] += gain * env * v;
    }
}
}  // namespace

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
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    for (float v : samples) {
        auto q = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
        std::fwrite(&q, 2, 1, f);
    }
    return std::fclose(f) == 0;
}
}  // namespace Sounds
