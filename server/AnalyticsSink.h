#pragma once
#include "engine/meta/Json.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

// Stand-in analytics receiver: appends one JSON object per line to a file (owner-only), which
// is rotated when it grows past its limit. Only signed-in accounts may send, each at a
// bounded rate.
class AnalyticsSink {
public:
    struct Limits {
        int64_t fileBytes = 16 * 1024 * 1024;  // the file is rotated when a line would pass this
        int keptFiles = 4;                     // rotated files kept: FILE.1 (newest) … FILE.N
        double burst = 60;                     // events an account may send at once
        double perSecond = 1;                  // and then on average
    };
    // `authenticate` names the account of an "Authorization" header value, or nullopt.
    using Authenticate = std::function<std::optional<std::string>(const std::string& authorization)>;
    AnalyticsSink(std::filesystem::path file, Authenticate authenticate, Limits limits);
    AnalyticsSink(std::filesystem::path file, Authenticate authenticate);

    struct Reply {
        int status = 200;
        Json body;
    };
    // POST /analytics/event: 401 without a valid ID token, 413 for an event over the size
    // cap, 429 over the account's rate, 400 for a malformed event; `now` in milliseconds.
    Reply Receive(const std::string& authorization, const std::string& body, int64_t now);

    // Checks the event ({"name": text, "params": object or array, optional}) and appends it;
    // returns an error text, empty on success.
    std::string Append(const std::string& body, const std::string& uid, int64_t now);

    static constexpr size_t kMAX_EVENT = 16 * 1024;

private:
    bool TakeToken(const std::string& uid, int64_t now);
    bool Write(const std::string& line);
    void Rotate();

    struct Bucket {
        double tokens = 0;
        int64_t at = 0;
    };
    std::filesystem::path m_File;
    Authenticate m_Authenticate;
    Limits m_Limits;
    std::mutex m_Mutex;
    std::unordered_map<std::string, Bucket> m_Buckets;
};
