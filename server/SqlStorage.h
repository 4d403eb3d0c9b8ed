#pragma once
#include "SqlConnection.h"
#include "Storage.h"

#include <array>
#include <condition_variable>
#include <functional>
#include <mutex>

// Storage on an SQL database. Holds a fixed set of connections; each call borrows one for the
// length of its transaction. PostgreSQL gets several connections and a row lock per account.
// SQLite gets one connection (its writers queue anyway); there an account is locked in this
// process and its document read and written back under a version check, so the database is
// held only for the two statements and not while the document is worked on.
class SqlStorage : public Storage {
public:
    using Connector = std::function<std::unique_ptr<SqlConnection>(std::string& error)>;
    static std::unique_ptr<SqlStorage> Create(const Connector& connect, int connections, std::string& error);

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

private:
    class Lease;
    SqlStorage() = default;
    std::unique_ptr<SqlConnection> Acquire();
    void Release(std::unique_ptr<SqlConnection> c);
    // Runs `body` inside one transaction; commits when it returns true, else rolls back.
    bool Transaction(const std::function<bool(SqlConnection&)>& body);
    // Writes made in the document's transaction after the document; false rolls it back.
    using SideWrites = std::function<bool(SqlConnection&)>;
    bool UpdateDocument(std::string_view table, const std::string& key, bool create, const DocumentFn& fn,
                        const SideWrites& side = nullptr);
    bool UpdateDocumentLocked(const std::string& table, const std::string& key, bool create, const DocumentFn& fn,
                              const SideWrites& side);
    bool UpdateDocumentVersioned(const std::string& table, const std::string& key, bool create, const DocumentFn& fn,
                                 const SideWrites& side);
    std::mutex& AccountLock(const std::string& key);
    std::optional<Json> LoadDocument(std::string_view table, const std::string& key);

    std::mutex m_Mutex;
    std::condition_variable m_Free;
    std::vector<std::unique_ptr<SqlConnection>> m_Idle;
    bool m_RowLocks = true;
    std::array<std::mutex, 64> m_AccountLocks;  // by hash of the account id
};
