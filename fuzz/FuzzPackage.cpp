// The package reader on any bytes: what a damaged cache or a lying content server gives. A
// package it accepts answers for every asset its index names, within its own bytes.
#include "engine/AssetBundle.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto bundle = AssetBundle::FromBytes("fuzz", std::string(reinterpret_cast<const char*>(data), size), &error);
    if (!bundle) {
        if (error.empty()) std::abort();
        return 0;
    }
    for (const auto& path : bundle->AssetPaths()) {
        auto asset = bundle->LoadAsset(path);
        if (!asset || asset->size() > bundle->SizeBytes()) std::abort();
        (void)bundle->LoadText(path);
    }
    (void)bundle->LoadAsset("no/such/asset");
    return 0;
}
