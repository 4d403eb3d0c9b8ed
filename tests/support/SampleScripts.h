#pragma once
#include "engine/FileUtil.h"

#include <filesystem>
#include <map>
#include <string>

// Every file of the sample story's Scripts folder, as the Scripts package holds them: the
// scripts compiled to tables by the build.
inline std::map<std::string, std::string> SampleScripts() {
    std::filesystem::path root = std::filesystem::path(NM_COMPILED_GAMEDATA) / "Scripts";
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() == ".json")
            files["Pre/Scripts/" + std::filesystem::relative(e.path(), root).generic_string()] = FileUtil::ReadText(e.path().string()).value_or("");
    return files;
}
