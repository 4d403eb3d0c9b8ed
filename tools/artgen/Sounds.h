#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Small synthesised sounds, mono 16-bit PCM at 22050 Hz, written as WAV.
namespace Sounds {
constexpr int kRate = 22050;
// A short effect; `index` varies the pitch and shape so every effect sounds its own.
std::vector<float> Effect(const std::string& name, int index);
// A calm looping theme in A minor, `seconds` long, ending where it begins.
std::vector<float> Theme(float seconds);
// A story sound named after what it depicts (rain, door, heartbeat, ...); an unknown name
// falls back to Effect(name, index).
std::vector<float> StoryEffect(const std::string& name, int index);
// A looping music cue; the name picks key, tempo and colour (tense cues are darker and faster).
std::vector<float> Loop(const std::string& name, float seconds);
bool WriteWav(const std::string& path, const std::vector<float>& samples);
}  // namespace Sounds
