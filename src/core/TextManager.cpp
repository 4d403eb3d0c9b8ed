/*
 * Parses JSON text tables into two maps from code to string and reads them back by code. Both
 * loaders fetch a whole file as text and hand it to AddRows, which merges it into what the map
 * already holds, so with several files the load order decides which text a repeated code keeps. A
 * failed load is logged and leaves the tables as they were.
 */
#include "core/TextManager.h"

#include "core/KoreanParticle.h"

#include "core/UtilManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/meta/Json.h"
#include "engine/meta/RecordJson.h"

namespace {
// Returns a reference into the table, or to one static empty string that outlives the call. A
// reference into the table is good until that table is cleared, as DisposeObject does.
const std::string& Lookup(const std::map<int, std::string>& table, int code) {
    static const std::string empty;
    auto it = table.find(code);
    return it == table.end() ? empty : it->second;
}
}  // namespace

size_t TextManager::AddRows(std::map<int, std::string>& table, std::string_view text, std::string_view where) {
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next check
    // catches.
    Json rows = Json::parse(text, nullptr, false);
    if (rows.is_discarded() || !rows.is_array()) {
        Log::Error("TextManager::Load", std::string(where) + " is not a JSON array of text rows");
        return 0;
    }
    size_t added = 0;
    bool repeated = false;
    for (const auto& row : rows) {
        if (!row.is_object()) continue;
        int code = 0;
        std::string value;
        auto i = row.find("INDEX");
        auto s = row.find("STRING");
        if (i == row.end() || s == row.end() || !nm_json::ReadJson(*i, code) || !nm_json::ReadJson(*s, value)) continue;
        // emplace leaves an existing entry alone. Rows with codes 1, 2, 1 add two, return 2 and
        // log one warning after the loop.
        if (!table.emplace(code, std::move(value)).second) {
            repeated = true;
            continue;
        }
        ++added;
    }
    if (repeated) Log::Warning("TextManager::Load", std::string(where) + " repeats a text code; the first text is kept");
    return added;
}

void TextManager::LoadLocalTextFile(const std::string& filePath, const std::string& systemLanguage) {
    std::string path = filePath + "/" + systemLanguage;
    auto text = Resources::LoadText(path);
    if (!text) {
        Log::Error("TextManager::LoadLocalTextFile", "no built-in text table " + path);
        return;
    }
    AddRows(m_DicLocalText, *text, path);
}

void TextManager::LoadBundleTextFile(kBUNDLE bundleName, const std::string& path, const std::string& extension) {
    auto text = UtilManager::Instance()->LoadBundleText(bundleName, path + extension);
    if (!text) {
        Log::Error("TextManager::LoadBundleTextFile", "no text table " + path + extension + " in package " + EnumName(bundleName));
        return;
    }
    AddRows(m_DicBundleText, *text, path + extension);
}

// Turns the package name into its enum member and forwards to the overload above; an unknown name
// is logged and loads nothing.
void TextManager::LoadBundleTextFile(std::string_view bundleName, const std::string& path, const std::string& extension) {
    if (auto b = EnumMember<kBUNDLE>(bundleName)) LoadBundleTextFile(*b, path, extension);
    else Log::Error("TextManager::LoadBundleTextFile", "unknown package " + std::string(bundleName));
}

const std::string& TextManager::GetLocalText(int code) const { return Lookup(m_DicLocalText, code); }
const std::string& TextManager::GetBundleText(int code) const { return Lookup(m_DicBundleText, code); }

const std::string& TextManager::GetRandomLocalText(int min, int max) const {
    // Range leaves out its upper bound, hence the + 1: 5..7 draws from Range(5, 8). A reversed
    // range reads the code min without drawing.
    return Lookup(m_DicLocalText, max < min ? min : Random::Range(min, max + 1));
}
const std::string& TextManager::GetRandomBundleText(int min, int max) const {
    return Lookup(m_DicBundleText, max < min ? min : Random::Range(min, max + 1));
}

void TextManager::DisposeObject() {
    m_DicLocalText.clear();
    m_DicBundleText.clear();
    ZpObject::DisposeObject();
    Engine::Get().Destroy(GetNode());
}

std::string TextManager::Format(std::string text, std::initializer_list<std::string> args) {
    int i = 0;
    for (const auto& a : args) {
        std::string key = "{" + std::to_string(i++) + "}";
        // The search resumes after the inserted text, so an argument that contains its own
        // placeholder is not expanded again and the loop ends.
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + a.size())) text.replace(at, key.size(), a);
    }
    // Particles are fitted last, because their form depends on the word that the arguments have
    // put before them.
    return KoreanParticle::Resolve(std::move(text));
}
