/*
 * Builds service addresses from the configured bases and fills the shared settings from a JSON
 * file. The addresses are worked out on each call, so they follow a later Load.
 */
#include "core/DeploymentSettings.h"

#include "engine/FileUtil.h"
#include "engine/Log.h"
#include "engine/meta/RecordText.h"

namespace {
std::string Trimmed(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

std::string DeploymentSettings::ServiceAddress(std::string base, std::string_view service) {
    base = Trimmed(std::move(base));
    // The slash is part of the comparison, so a base ending in "/mygame" still gets "/game" added.
    std::string path = "/" + std::string(service);
    return EndsWith(base, path) ? base : base + path;
}

std::string DeploymentSettings::GameAddress() const { return ServiceAddress(GAME_SERVER_URL, "game"); }

std::string DeploymentSettings::AuthBase() const {
    std::string auth = ServiceAddress(AUTH_SERVER_URL.empty() ? GAME_SERVER_URL : AUTH_SERVER_URL, "auth");
    // ServiceAddress leaves "/auth" at the end in either case, so the cut stays in range.
    return auth.substr(0, auth.size() - std::string_view("/auth").size());
}

std::string DeploymentSettings::ContentAddress() const {
    return ServiceAddress(CONTENT_SERVER_URL.empty() ? GAME_SERVER_URL : CONTENT_SERVER_URL, "content");
}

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
    // Assigned only after the whole text was read, so a failed Load leaves the current settings as
    // they were.
    Current() = *read;
    return true;
}
