/*
 * Keeps all preferences in one in-memory JSON object and writes the whole object out after each
 * change. Open picks the file and replaces the values, the getters read memory alone, and the
 * setters and deletes go through Persist.
 */
#include "engine/Preferences.h"

#include "engine/FileUtil.h"
#include "engine/Log.h"
#include "engine/meta/Json.h"

namespace {
struct Store {
    std::string path;
    Json values = Json::object();
};
Store& S() {
    static Store s;
    return s;
}
// An empty path means no file is open, so changes stay in memory. A failed write is logged and the
// new value remains in effect for this run.
void Persist() {
    if (S().path.empty()) return;
    if (!FileUtil::WriteAtomic(S().path, S().values.dump(1)))
        Log::Error("Preferences::Save", "cannot write " + S().path);
}
}  // namespace

void Preferences::Open(const std::string& filePath) {
    S().path = filePath;
    // Cleared before reading, so values from an earlier file do not survive a failed load. The
    // path stays set in that case, and the next change writes a new file there.
    S().values = Json::object();
    auto text = FileUtil::ReadText(filePath);
    if (!text) {
        if (FileUtil::Exists(filePath))
            Log::Warning("Preferences::Open", "cannot read preferences file " + filePath + " (not a readable regular file); read as empty");
        return;
    }
    // With exceptions turned off, a syntax error comes back as a discarded value.
    Json j = Json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Warning("Preferences::Open", "damaged preferences file " + filePath + " read as empty");
        return;
    }
    S().values = std::move(j);
}

// Nothing is saved here because each change was already written.
void Preferences::Close() {
    S().path.clear();
    S().values = Json::object();
}

const std::string& Preferences::FilePath() { return S().path; }

bool Preferences::HasKey(std::string_view key) { return S().values.contains(std::string(key)); }

std::string Preferences::GetString(std::string_view key, std::string_view def) {
    auto it = S().values.find(std::string(key));
    if (it == S().values.end()) return std::string(def);
    if (it->is_string()) return it->get<std::string>();
    // Integers are readable as text: a stored 7 gives "7". Other kinds give the default.
    if (it->is_number_integer()) return std::to_string(it->get<long long>());
    return std::string(def);
}

int Preferences::GetInt(std::string_view key, int def) {
    auto it = S().values.find(std::string(key));
    if (it == S().values.end()) return def;
    if (it->is_number_integer()) return it->get<int>();
    if (it->is_string()) {
        try {
            // The reverse conversion: "12" gives 12, while text without a leading number or out of
            // int range throws and falls through to the default.
            return std::stoi(it->get<std::string>());
        } catch (...) {
        }
    }
    return def;
}

void Preferences::SetString(std::string_view key, std::string_view value) {
    S().values[std::string(key)] = std::string(value);
    Persist();
}

void Preferences::SetInt(std::string_view key, int value) {
    S().values[std::string(key)] = value;
    Persist();
}

void Preferences::DeleteKey(std::string_view key) {
    S().values.erase(std::string(key));
    Persist();
}

void Preferences::DeleteAll() {
    S().values = Json::object();
    Persist();
}
