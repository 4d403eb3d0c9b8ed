#pragma once
#include <string>
#include <string_view>

// The persistent key-value store: string and integer values by key, kept in one JSON file
// that is rewritten atomically on every change. A damaged file reads as empty (logged once).
class Preferences {
public:
    // Points the store at a file and loads it. Until called the store lives in memory only.
    static void Open(const std::string& filePath);
    static void Close();
    static const std::string& FilePath();

    static bool HasKey(std::string_view key);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetString(std::string_view key, std::string_view value);
    static void SetInt(std::string_view key, int value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
};
