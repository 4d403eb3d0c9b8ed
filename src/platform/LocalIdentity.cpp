#include "platform/LocalIdentity.h"

#include "engine/Application.h"
#include "engine/FileUtil.h"
#include "engine/Log.h"
#include "engine/meta/Json.h"

#include <cctype>
#include <cstdlib>

namespace LocalIdentity {

std::string FilePath() { return FileUtil::Join(Application::PersistentDataPath(), "identities.json"); }

std::optional<std::string> Of(std::string_view provider) {
    std::string var = "NIGHTMARK_";
    for (char c : provider) var += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    var += "_USER";
    if (const char* env = std::getenv(var.c_str())) {
        if (*env) return std::string(env);
        return std::nullopt;
    }
    auto text = FileUtil::ReadText(FilePath());
    if (!text) return std::nullopt;
    Json j = Json::parse(*text, nullptr, false);
    if (!j.is_object()) {
        Log::WarningOnce("LocalIdentity:" + FilePath(), "LocalIdentity::Of", FilePath() + " is not a JSON object");
        return std::nullopt;
    }
    auto it = j.find(std::string(provider));
    if (it == j.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace LocalIdentity
