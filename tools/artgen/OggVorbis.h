#pragma once
#include <string>
#include <vector>

// Writes mono samples (-1..1 at Sounds::kRate) as Ogg Vorbis. The stream serial number comes
// from `path`'s file name, so the same samples give the same bytes on every run.
namespace OggVorbis {
bool Write(const std::string& path, const std::vector<float>& samples, float quality = 0.2f);
}
