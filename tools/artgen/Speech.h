#pragma once
#include <string>
#include <vector>

// Korean speech by espeak-ng, as mono samples at Sounds::kRate.
namespace Speech {
// Readies the synthesiser once; false when espeak-ng or its Korean voice is missing.
bool Init();
// Says `text` (plain UTF-8: markup already removed); empty on failure.
std::vector<float> Say(const std::string& text, int pitch = 50, int rate = 165);
}  // namespace Speech
