#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "engine/FileUtil.h"
#include "engine/Log.h"

// A fresh folder under $TMPDIR (scripts/fuzz.sh points it at tmpfs), else /tmp.
inline std::string FuzzScratchFolder(const char* prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

// A scratch file the device-file targets put each input into, in a folder of their own.
inline const std::string& FuzzScratchFile(const char* name) {
    static const std::string path = [name] {
        std::string dir = FuzzScratchFolder("nm_fuzz_");
        Log::SetSink([](Log::Level, const std::string&) {});
        return FileUtil::Join(dir, name);
    }();
    return path;
}

inline void FuzzWriteScratch(const std::string& path, const uint8_t* data, size_t size) {
    if (!FileUtil::WriteAtomic(path, std::string_view(reinterpret_cast<const char*>(data), size))) std::abort();
}
