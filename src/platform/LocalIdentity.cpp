/*
 * Finds the player's account name for a provider, first in the environment, then in the identities
 * file, and last by asking the installed prompt. Configured keeps "not set" apart from "set but
 * empty", a difference Ask needs and Of folds away.
 */
#include "platform/LocalIdentity.h"

#include "engine/Application.h"
#include "engine/FileUtil.h"
#include "engine/Log.h"
#include "engine/meta/Json.h"

#include <cctype>
#include <cstdlib>

namespace LocalIdentity {

std::string FilePath() { return FileUtil::Join(Application::PersistentDataPath(), "identities.json"); }

namespace {
// A local static is built on first use, so SetPrompt works even during static initialisation
// elsewhere.
Prompt& CurrentPrompt() {
    static Prompt prompt;
    return prompt;
}

// What the settings say: nothing (not configured), an empty name (the player cancels) or a name.
std::optional<std::string> Configured(std::string_view provider) {
    std::string var = "NIGHTMARK_";
    // The cast matters: toupper is undefined for negative char values. "google" becomes
    // NIGHTMARK_GOOGLE_USER.
    for (char c : provider) var += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    var += "_USER";
    // A variable that is set but empty still wins over the file and means the player cancels.
    if (const char* env = std::getenv(var.c_str())) return std::string(env);
    auto text = FileUtil::ReadText(FilePath());
    if (!text) return std::nullopt;
    Json j = Json::parse(*text, nullptr, false);
    if (!j.is_object()) {
        Log::WarningOnce("LocalIdentity:" + FilePath(), "LocalIdentity::Of", FilePath() + " is not a JSON object");
        return std::nullopt;
    }
    auto it = j.find(std::string(provider));
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}
}  // namespace

std::optional<std::string> Of(std::string_view provider) {
    auto name = Configured(provider);
    if (!name || name->empty()) return std::nullopt;
    return name;
}

void SetPrompt(Prompt prompt) { CurrentPrompt() = std::move(prompt); }

void Ask(std::string_view provider, std::function<void(std::optional<std::string>)> answer) {
    auto name = Configured(provider);
    // The prompt appears only when nothing is configured. An empty configured name skips it and
    // answers nullopt before Ask returns.
    if (!name && CurrentPrompt()) {
        CurrentPrompt()(provider, std::move(answer));
        return;
    }
    if (answer) answer(name && !name->empty() ? name : std::nullopt);
}

}  // namespace LocalIdentity
