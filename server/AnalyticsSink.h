#pragma once
#include "engine/meta/Json.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

// Stand-in analytics receiver: appends one JSON object per line to a file.
class AnalyticsSink {
public:
    explicit AnalyticsSink(std::filesystem::path file) : m_File(std::move(file)) {}
    // Checks the event ({"name": text, "params": object or array, optional}) and appends it;
    // returns an error text, empty on success.
    std::string Append(const std::string& body, const std::string& uid, int64_t now);

private:
    std::filesystem::path m_File;
    std::mutex m_Mutex;
};
