#pragma once
#include "EconomyTables.h"
#include "Storage.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>

// The three game endpoints over storage. Form values arrive as they were sent (absent when
// the field was missing); the caller has already checked the ID token against "UUID".
class GameService {
public:
    static constexpr size_t kMAX_PACKET = 64 * 1024;  // bytes of "PACKET"
    static constexpr int kMAX_DEPTH = 8;              // nesting of "PACKET"

    // `tables` (may be null: nothing is priced or paid) and `storeKey` (empty: no store delivery
    // is accepted) are what count changes are judged by.
    GameService(Storage& storage, std::function<int64_t()> nowMs, int defaultBundleVersion, EconomyTables* tables = nullptr,
                std::string storeKey = {});

    Json GetServerData();
    // Starts a session: the record (made on first use) gets a fresh "DT".
    Json GetAll(const std::string& uid, const std::optional<std::string>& country,
                const std::optional<std::string>& localDt);
    Json Update(const std::string& uid, const std::optional<std::string>& dt, const std::optional<std::string>& packet);

    static Json ErrorAnswer(int code, const std::string& message);

    // The rules for the content version clients play now (looked up at most once a second).
    std::shared_ptr<const EconomyRules> CurrentRules();
    // The next update reads the content tables again.
    void ReloadRules();

private:
    std::optional<Json> ServerRecordNow();

    Storage& m_Storage;
    std::function<int64_t()> m_NowMs;
    int m_DefaultBundleVersion;
    EconomyTables* m_Tables;
    std::string m_StoreKey;
    std::mutex m_RulesMutex;
    std::shared_ptr<const EconomyRules> m_Rules;
    int64_t m_RulesAt = 0;
};
