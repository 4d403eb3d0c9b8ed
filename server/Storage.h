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
// transaction (a record write may share its transaction with other accounts' writes, and is
// answered only after that commit); a false or empty result means storage failed (already logged).
class Storage {
public:
    virtual ~Storage() = default;

    // "sqlite:PATH[?sync=full]" or "postgresql://…"; creates the schema when missing. Null on
    // failure. `connections` is the PostgreSQL pool size (SQLite always uses one).
    static constexpr int kDEFAULT_CONNECTIONS = 16;
    static std::unique_ptr<Storage> Open(const std::string& url, std::string& error, int connections = kDEFAULT_CONNECTIONS);

    // Runs `fn` on the account's document while holding that account's lock; the document is
    // null when the account has none. `fn` returns true to write the document back (made when
    // missing). `fn` may run again, on the stored document, when another process wrote it
    // meanwhile. False when storage failed.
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

    // ---- account service: refresh families and early revocation ----
    // Refresh tokens are kept by hash, in families (every token rotated from one sign-in).
    // Starts a family with its first token; with `revokeOthers` every other family of the
    // account stops working in the same transaction (a link moves the account to a provider).
    // Also forgets the account's tokens that expired before `now` (milliseconds, as `expires`).
    virtual bool StoreRefreshToken(const std::string& hash, const std::string& uid, const std::string& family,
                                   int64_t expires, int64_t now, bool revokeOthers = false) = 0;
    struct RefreshUse {
        enum class Kind { Valid, Reused, Unknown, Failed } kind = Kind::Failed;
        std::string uid;
        std::string family;
        int64_t generation = 0;  // the account's ID-token generation, read in the same transaction
    };
    // Spends `hash` and stores `newHash` as its successor, in one transaction that holds the
    // family's lock, so a concurrent reuse cannot miss the new token. A spent token is taken
    // as theft and revokes its family, except that the token the newest one was rotated from
    // is accepted once within `graceMs` of that rotation (a client that never stored the
    // answer); the newest token then dies instead.
    virtual RefreshUse RotateRefreshToken(const std::string& hash, const std::string& newHash, int64_t newExpires,
                                          int64_t now, int64_t graceMs) = 0;
    // ID tokens carry the generation they were issued in; older ones are refused. Nullopt
    // when storage failed; 0 for an account never revoked.
    virtual std::optional<int64_t> TokenGeneration(const std::string& uid) = 0;
    // Raises the account's generation and revokes all its refresh families; the new generation.
    virtual std::optional<int64_t> RevokeAccount(const std::string& uid) = 0;
    // ---- end of the account service ----

    // True in `isNew` when the achievement was not complete before.
    virtual bool CompleteAchievement(const std::string& uid, const std::string& id, int64_t now, bool& isNew) = 0;
    // (id, completion time) pairs in completion order.
    virtual std::optional<std::vector<std::pair<std::string, int64_t>>> Achievements(const std::string& uid) = 0;
};
