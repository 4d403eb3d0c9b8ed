#pragma once
#include <string>
#include <vector>

// Korean speech by espeak-ng, as mono samples at Sounds::kRate.
namespace Speech {
// Readies the synthesiser once; false when espeak-ng or its Korean voice is missing.
bool Init();
// Says `text` (plain UTF-8: markup already removed) in the Korean voice with the espeak-ng
// variant `variant` ("m3", "f2", ...; empty for the plain voice); empty on failure.
std::vector<float> Say(const std::string& text, const std::string& variant, int pitch = 50, int rate = 165);
}  // namespace Speech
