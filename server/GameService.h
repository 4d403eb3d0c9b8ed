#pragma once
#include "Storage.h"

#include <functional>
#include <optional>
#include <string>

// The three game endpoints over storage. Form values arrive as they were sent (absent when
// the field was missing); the caller has already checked the ID token against "UUID".
class GameService {
public:
    static constexpr size_t kMAX_PACKET = 64 * 1024;  // bytes of "PACKET"
    static constexpr int kMAX_DEPTH = 8;              // nesting of "PACKET"

    GameService(Storage& storage, std::function<int64_t()> nowMs, int defaultBundleVersion);

    Json GetServerData();
    // Starts a session: the record (made on first use) gets a fresh "DT".
    Json GetAll(const std::string& uid, const std::optional<std::string>& country,
                const std::optional<std::string>& localDt);
    Json Update(const std::string& uid, const std::optional<std::string>& dt, const std::optional<std::string>& packet);

    static Json ErrorAnswer(int code, const std::string& message);

private:
    std::optional<Json> ServerRecordNow();

    Storage& m_Storage;
    std::function<int64_t()> m_NowMs;
    int m_DefaultBundleVersion;
};
