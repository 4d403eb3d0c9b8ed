// preferences.json as a damaged disk, an old build or a curious player may leave it: the store
// opens it, answers every key it holds, and writes a file it reads back the same way.
#include "FuzzDeviceFiles.h"
#include "engine/Preferences.h"
#include "engine/meta/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = FuzzScratchFile("preferences.json");
    FuzzWriteScratch(path, data, size);
    Preferences::Open(path);
    const char* text = reinterpret_cast<const char*>(data);
    Json j = Json::parse(text, text + size, nullptr, false);
    std::vector<std::string> keys = {"LOGIN_TYPE", "LANGUAGE", "BGM", "SE", ""};
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    std::vector<std::pair<std::string, int>> seen;
    for (const auto& k : keys) {
        (void)Preferences::HasKey(k);
        (void)Preferences::GetString(k, "default");
        seen.emplace_back(k, Preferences::GetInt(k, -7));
    }
    Preferences::SetInt("FUZZ_TOUCHED", 1);
    Preferences::Open(path);
    for (const auto& [k, v] : seen)
        if (k != "FUZZ_TOUCHED" && Preferences::GetInt(k, -7) != v) std::abort();
    Preferences::Close();
    return 0;
}
