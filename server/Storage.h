#pragma once
#include "EconomyGuard.h"
#include "engine/meta/Json.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Where the server keeps its data: one JSON document per account, the server record, the
// accounts with their identities and refresh tokens, and achievements. Every call is one
// transaction; a false or empty result means storage failed (already logged).
class Storage {
public:
    virtual ~Storage() = default;

    // "sqlite:PATH[?sync=full]" or "postgresql://…"; creates the schema when missing. Null on
    // failure. `connections` is the PostgreSQL pool size (SQLite always uses one).
    static constexpr int kDEFAULT_CONNECTIONS = 16;
    static std::unique_ptr<Storage> Open(const std::string& url, std::string& error, int connections = kDEFAULT_CONNECTIONS);

    // Runs `fn` on the account's document while holding that account's lock; the document is
    // null when the account has none (with `create`, a row is made first so the lock exists).
    // `fn` returns true to write the document back. False when storage failed.
    using DocumentFn = std::function<bool(Json& doc)>;
    virtual bool UpdateUser(const std::string& uid, bool create, const DocumentFn& fn) = 0;
    // The same, with what the change writes beside the document in its transaction: ledger rows
    // (numbered on from the account's last) and identifiers used once for ever. An identifier
    // used before leaves everything unwritten: Replayed, with its kind and id in `replayed`.
    struct UserWrite {
        std::vector<LedgerEntry> ledger;
        std::vector<ReplayKey> once;
        int64_t time = 0;
    };
    using ChangeFn = std::function<bool(Json& doc, UserWrite& write)>;
    enum class WriteResult { Written, Unchanged, Replayed, Failed };
    virtual WriteResult ChangeUser(const std::string& uid, bool create, const ChangeFn& fn, ReplayKey* replayed = nullptr) = 0;
    struct LedgerRow {
        int64_t seq = 0;
        int64_t time = 0;
        LedgerEntry entry;
    };
    // The account's ledger, oldest first.
    virtual std::optional<std::vector<LedgerRow>> Ledger(const std::string& uid) = 0;
    // Whether `key` was used (tests and operators).
    virtual std::optional<bool> WasUsed(const ReplayKey& key) = 0;

    // The account's document (null when it has none); nullopt when storage failed.
    virtual std::optional<Json> LoadUser(const std::string& uid) = 0;

    // The server record (null before the first write), under one lock for every writer.
    virtual bool UpdateServerRecord(const DocumentFn& fn) = 0;
    virtual std::optional<Json> LoadServerRecord() = 0;

    virtual bool CreateAccount(const std::string& uid, int64_t now) = 0;
    // The account owning (provider, subject); when none does, `newUid` is created as its owner.
    virtual std::optional<std::string> SignInIdentity(const std::string& provider, const std::string& subject,
                                                      const std::string& newUid, int64_t now) = 0;
    enum class LinkResult { Linked, Conflict, Failed };
    virtual LinkResult LinkIdentity(const std::string& uid, const std::string& provider, const std::string& subject) = 0;
    virtual std::optional<std::vector<std::string>> Providers(const std::string& uid) = 0;

    // Refresh tokens are kept by hash. Using one marks it spent; a spent one used again is a
    // reuse and spends its whole family (every token rotated from the same sign-in).
    // Also forgets the account's tokens that expired before `now` (milliseconds, as `expires`).
    virtual bool StoreRefreshToken(const std::string& hash, const std::string& uid, const std::string& family,
                                   int64_t expires, int64_t now) = 0;
    struct RefreshUse {
        enum class Kind { Valid, Reused, Unknown, Failed } kind = Kind::Failed;
        std::string uid;
        std::string family;
    };
    virtual RefreshUse UseRefreshToken(const std::string& hash, int64_t now) = 0;

    // True in `isNew` when the achievement was not complete before.
    virtual bool CompleteAchievement(const std::string& uid, const std::string& id, int64_t now, bool& isNew) = 0;
    // (id, completion time) pairs in completion order.
    virtual std::optional<std::vector<std::pair<std::string, int64_t>>> Achievements(const std::string& uid) = 0;
};
