#pragma once
#include "SqlConnection.h"
#include "Storage.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

// Storage on an SQL database. Holds a fixed set of connections; each call borrows one for the
// length of its transaction. Records (the accounts' and the server's) are kept parsed in memory
// under a lock per record and written back under a check of their stored version, so another
// process writing in between (a second server, the admin commands) is noticed and the change
// worked out again on what it wrote. Record writes are committed in groups: whatever queued
// while the previous group was committing goes into one transaction, each answered only once
// that transaction is committed. SQLite gets one writing connection (its writers queue anyway)
// and a few for reading beside it.
class SqlStorage : public Storage {
public:
    using Connector = std::function<std::unique_ptr<SqlConnection>(std::string& error)>;
    // `readers` connections serve only reads (SQLite); with none, reads share the others.
    static std::unique_ptr<SqlStorage> Create(const Connector& connect, int connections, std::string& error, int readers = 0);
    ~SqlStorage() override;

    bool UpdateUser(const std::string& uid, bool create, const DocumentFn& fn) override;
    std::optional<Json> LoadUser(const std::string& uid) override;
    WriteResult ChangeUser(const std::string& uid, bool create, const ChangeFn& fn, ReplayKey* replayed) override;
    std::optional<std::vector<LedgerRow>> Ledger(const std::string& uid) override;
    std::optional<bool> WasUsed(const ReplayKey& key) override;
    bool UpdateServerRecord(const DocumentFn& fn) override;
    std::optional<Json> LoadServerRecord() override;
    bool CreateAccount(const std::string& uid, int64_t now) override;
    std::optional<std::string> SignInIdentity(const std::string& provider, const std::string& subject,
                                              const std::string& newUid, int64_t now) override;
    LinkResult LinkIdentity(const std::string& uid, const std::string& provider, const std::string& subject) override;
    std::optional<std::vector<std::string>> Providers(const std::string& uid) override;
    // account service
    bool StoreRefreshToken(const std::string& hash, const std::string& uid, const std::string& family,
                           int64_t expires, int64_t now, bool revokeOthers) override;
    RefreshUse RotateRefreshToken(const std::string& hash, const std::string& newHash, int64_t newExpires, int64_t now,
                                  int64_t graceMs) override;
    std::optional<int64_t> TokenGeneration(const std::string& uid) override;
    std::optional<int64_t> RevokeAccount(const std::string& uid) override;
    bool CompleteAchievement(const std::string& uid, const std::string& id, int64_t now, bool& isNew) override;
    std::optional<std::vector<std::pair<std::string, int64_t>>> Achievements(const std::string& uid) override;

    static constexpr size_t kMAX_GROUP = 64;      // record writes in one transaction
    static constexpr size_t kCACHED_RECORDS = 4096;  // parsed records kept (about, spread over shards)

private:
    struct Pool {
        std::mutex mutex;
        std::condition_variable free;
        std::vector<std::unique_ptr<SqlConnection>> idle;
    };
    class Lease;
    struct Cached;
    struct Write;
    struct Group;
    SqlStorage() = default;
    // Runs `body` inside one transaction; commits when it returns true, else rolls back.
    bool Transaction(const std::function<bool(SqlConnection&)>& body);
    Pool& ReadPool() { return m_HasReaders ? m_Readers : m_Writers; }
    std::shared_ptr<Cached> CachedRecord(std::string_view table, const std::string& key);
    WriteResult UpdateDocument(std::string_view table, const std::string& key, const DocumentFn& fn,
                               UserWrite* write = nullptr, ReplayKey* replayed = nullptr);
    bool LoadCached(Cached& record, std::string_view table, const std::string& key);
    // Queues the write for the next group and returns once its transaction has ended.
    void CommitInGroup(Write& w);
    void CommitGroup(std::vector<Write*>& group);
    // The version a write of a failed transaction was stored at, if it landed all the same.
    std::optional<std::string> Landed(const Write& w);
    std::optional<Json> LoadDocument(std::string_view table, const std::string& key);

    Pool m_Writers, m_Readers;
    bool m_HasReaders = false;  // set once at the start: the pools' contents change under their locks
    size_t m_MaxGroups = 1;  // groups committing at once, each on its own connection

    std::mutex m_GroupMutex;
    std::deque<std::shared_ptr<Group>> m_Waiting;  // the last may still take writes
    size_t m_Committing = 0;

    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, std::shared_ptr<Cached>> records;
    };
    std::array<Shard, 64> m_Shards;  // by hash of table and key

    // The database's housekeeping, on a connection and thread of its own.
    void RunUpkeep();
    std::unique_ptr<SqlConnection> m_Upkeep;
    std::mutex m_UpkeepMutex;
    std::condition_variable m_UpkeepStop;
    bool m_Stopping = false;
    std::thread m_UpkeepThread;
};
