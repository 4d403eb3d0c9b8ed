/*
 * Finds resource files by extensionless path and reads them as text, bytes or parsed templates.
 * The loaders go through Locate; templates are also kept in a map shared by LoadTemplate,
 * SetTemplate and ClearCache.
 */
#include "engine/Resources.h"

#include "engine/Application.h"
#include "engine/FileUtil.h"
#include "engine/Log.h"

#include <filesystem>
#include <map>

namespace {
std::map<std::string, Json, std::less<>>& Cache() {
    static std::map<std::string, Json, std::less<>> c;
    return c;
}
}  // namespace

// The root is the outer loop: a match with the last extension under the resource folder wins over
// one with the first extension under the generated folder.
std::string Resources::Locate(std::string_view path, std::initializer_list<std::string_view> extensions) {
    if (!FileUtil::IsSafeRelativePath(path)) return {};
    for (const std::string* root : {&Application::ResourcePath(), &Application::GeneratedResourcePath()}) {
        if (root->empty()) continue;
        std::string base = FileUtil::Join(*root, path);
        for (auto ext : extensions) {
            std::string full = base + std::string(ext);
            if (FileUtil::Exists(full) && !std::filesystem::is_directory(full)) return full;
        }
    }
    return {};
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    // The empty extension comes last, so a path that already names its file also works.
    std::string file = Locate(path, {".json", ".txt", ""});
    if (file.empty()) return std::nullopt;
    return FileUtil::ReadText(file);
}

std::optional<std::vector<uint8_t>> Resources::LoadBytes(std::string_view path, std::initializer_list<std::string_view> extensions) {
    std::string file = Locate(path, extensions);
    if (file.empty()) return std::nullopt;
    return FileUtil::ReadBytes(file);
}

// A failure is stored as null JSON too, so it is not looked up again until ClearCache. The
// returned reference survives later loads, because inserting into a std::map does not move its
// entries, but ClearCache ends it.
const Json& Resources::LoadTemplate(std::string_view path) {
    static const Json null;
    auto it = Cache().find(path);
    if (it != Cache().end()) return it->second;
    Json parsed;
    std::string file = Locate(path, {".json"});
    if (file.empty()) {
        Log::Error("Resources::LoadTemplate", "no template at " + std::string(path));
    } else if (auto text = FileUtil::ReadText(file)) {
        parsed = Json::parse(*text, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object()) {
            Log::Error("Resources::LoadTemplate", "malformed template " + file);
            parsed = Json();
        }
    }
    return Cache().emplace(std::string(path), std::move(parsed)).first->second;
}

void Resources::SetTemplate(std::string_view path, Json node) { Cache().insert_or_assign(std::string(path), std::move(node)); }

void Resources::ClearCache() { Cache().clear(); }
