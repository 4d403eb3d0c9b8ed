#include "core/DeploymentSettings.h"

#include "engine/FileUtil.h"
#include "engine/Log.h"
#include "engine/meta/RecordText.h"

DeploymentSettings& DeploymentSettings::Current() {
    static DeploymentSettings settings;
    return settings;
}

bool DeploymentSettings::Load(const std::string& path) {
    auto text = FileUtil::ReadText(path);
    if (!text) return false;
    auto read = RecordFromText<DeploymentSettings>(*text, DeploymentSettings{});
    if (!read) {
        Log::Warning("DeploymentSettings::Load", "malformed settings file " + path + " ignored");
        return false;
    }
    Current() = *read;
    return true;
}
