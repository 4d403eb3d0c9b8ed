/*
 * Keeps documents, ledger rows, identities, refresh tokens and achievements in a SQL database over
 * pools of borrowed connections. A document change runs its callback on a kept copy under that
 * record's lock and queues the new text; one of the waiting writers then commits the whole group.
 * A row is written only if it is still at the version the change started from; otherwise the
 * change is worked out again, so a callback may run several times. Account and achievement changes
 * skip the copies and run in a transaction of their own.
 */
#include "SqlStorage.h"

#include "DocumentJson.h"
#include "ServerLog.h"

#include <algorithm>
#include <tuple>

namespace {
// `ver` starts at 0 and rises by one with a record write; the conditional updates compare it. The
// primary keys carry rules too: (provider, subject) gives an identity one account, (kind, id) lets
// an identifier be used once, and (uid, seq) refuses a second ledger row with the same number.
const char* kSCHEMA = R"(
CREATE TABLE IF NOT EXISTS nm_users (uid TEXT PRIMARY KEY, doc TEXT NOT NULL, ver BIGINT NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS nm_server (uid TEXT PRIMARY KEY, doc TEXT NOT NULL, ver BIGINT NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS nm_accounts (uid TEXT PRIMARY KEY, created BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS nm_identities (provider TEXT NOT NULL, subject TEXT NOT NULL, uid TEXT NOT NULL,
                                          PRIMARY KEY (provider, subject));
CREATE INDEX IF NOT EXISTS nm_identities_uid ON nm_identities (uid);
CREATE TABLE IF NOT EXISTS nm_refresh (hash TEXT PRIMARY KEY, uid TEXT NOT NULL, family TEXT NOT NULL,
                                       expires BIGINT NOT NULL, used INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS nm_refresh_family ON nm_refresh (family);
CREATE INDEX IF NOT EXISTS nm_refresh_uid ON nm_refresh (uid);
CREATE TABLE IF NOT EXISTS nm_ledger (uid TEXT NOT NULL, seq BIGINT NOT NULL, at BIGINT NOT NULL, item INTEGER NOT NULL,
                                      delta BIGINT NOT NULL, balance BIGINT NOT NULL, source TEXT NOT NULL,
                                      source_id TEXT NOT NULL, PRIMARY KEY (uid, seq));
CREATE TABLE IF NOT EXISTS nm_replay (kind TEXT NOT NULL, id TEXT NOT NULL, uid TEXT NOT NULL, at BIGINT NOT NULL,
                                      PRIMARY KEY (kind, id));
CREATE TABLE IF NOT EXISTS nm_achievements (uid TEXT NOT NULL, id TEXT NOT NULL, completed BIGINT NOT NULL,
                                            PRIMARY KEY (uid, id));
)";
// ---- account service and start-up checks ----
// Kept apart from the game's tables above. Families: one row per sign-in, locked by every
// rotation and revocation of its tokens, with the newest token and the one it was rotated from
// (accepted once within the grace window). Generations: raised by "admin revoke".
const char* kACCOUNT_SCHEMA = R"(
CREATE TABLE IF NOT EXISTS nm_refresh_families (family TEXT PRIMARY KEY, uid TEXT NOT NULL, revoked INTEGER NOT NULL DEFAULT 0,
                                              current TEXT, previous TEXT, rotated BIGINT NOT NULL DEFAULT 0,
                                              grace_used INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS nm_refresh_families_uid ON nm_refresh_families (uid);
CREATE TABLE IF NOT EXISTS nm_token_generation (uid TEXT PRIMARY KEY, generation BIGINT NOT NULL);
)";
// Raise it whenever a table changes. 1: databases from before the version was kept.
constexpr int64_t kSCHEMA_VERSION = 2;

// Refuses a database this server cannot serve (damaged, or made by a newer server), else
// creates what is missing and records the version. Empty when the database may be used.
std::string PrepareSchema(SqlConnection& c) {
    if (std::string damage = c.CheckIntegrity(); !damage.empty()) return "the database is damaged (" + damage + "); restore a backup";
    std::vector<SqlConnection::Row> rows;
    if (!c.Script("CREATE TABLE IF NOT EXISTS nm_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)") ||
        !c.Exec("SELECT value FROM nm_meta WHERE key = 'schema_version'", {}, &rows))
        return "cannot read the database's schema version";
    if (!rows.empty()) {
        const std::string text = rows[0][0].value_or("");
        int64_t version = 0;
        // An int64_t holds every 18-digit number, so with this limit std::stoll cannot throw. A
        // sign, a space or an empty text is refused too.
        if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
            return "the database's schema version \"" + text + "\" is not a number";
        version = std::stoll(text);
        // A newer version stops here, before the game's tables are touched. An older one passes:
        // with 1 stored, the missing tables are added below and the version is recorded as 2.
        if (version > kSCHEMA_VERSION)
            return "the database has schema version " + text + ", newer than this server's " + std::to_string(kSCHEMA_VERSION) +
                   ": run the newer server on it";
    }
    // Every statement says IF NOT EXISTS, so this can run at each start. It adds missing tables
    // and indexes, but not a new column to a table that is already there.
    if (!c.Script(kSCHEMA) || !c.Script(kACCOUNT_SCHEMA)) return "cannot create the schema";
    if (!c.Exec("INSERT INTO nm_meta (key, value) VALUES ('schema_version', $1) ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                {std::to_string(kSCHEMA_VERSION)}))
        return "cannot record the schema version";
    return {};
}
// ---- end of the account service and start-up checks ----

// The last ledger number of an account, kept in its document.
constexpr const char* kLEDGER_SEQ = "_LEDGER_SEQ";
// The server record is one row of nm_server under this key.
const std::string kSERVER_KEY = "server";

// Text that came in unchecked (a form field) may hold broken UTF-8; it is stored replaced.
std::string DumpDoc(const Json& doc) { return doc.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The two empty outcomes differ: no stored text gives a JSON null, meaning no record yet, while
// text that does not parse gives nullopt, which callers treat as a failure, so a damaged document
// is not overwritten as if it were new.
std::optional<Json> ParseDoc(const std::optional<std::string>& text, std::string_view where) {
    if (!text) return Json(nullptr);
    Json j = DocumentJson::Parse(*text);
    if (j.is_discarded()) {
        ServerLog::Error(where, "stored document is not JSON");
        return std::nullopt;
    }
    return j;
}
// The new version of each record a joined update wrote, from its (uid, ver) rows.
std::unordered_map<std::string, std::string> WrittenVersions(const std::vector<SqlConnection::Row>& rows) {
    std::unordered_map<std::string, std::string> written;
    for (auto& r : rows)
        if (r.size() == 2 && r[0] && r[1]) written[*r[0]] = *r[1];
    return written;
}
}  // namespace

// Opens the writers first, then the readers, and fails as a whole if one connection cannot be
// opened. There is at least one writer whatever `connections` says, and a negative `readers`
// counts as none. Only the first connection prepares the schema, before the others are opened.
std::unique_ptr<SqlStorage> SqlStorage::Create(const Connector& connect, int connections, std::string& error, int readers) {
    std::unique_ptr<SqlStorage> s(new SqlStorage());
    connections = std::max(1, connections);
    for (int i = 0; i < connections + std::max(0, readers); ++i) {
        auto c = connect(error);
        if (!c) return nullptr;
        if (i == 0) {
            if (std::string refused = PrepareSchema(*c); !refused.empty()) {
                error = refused;
                return nullptr;
            }
        }
        (i < connections ? s->m_Writers : s->m_Readers).idle.push_back(std::move(c));
    }
    // A few groups commit at once, each waiting on its flush; the other connections stay free
    // for reads and the account service.
    s->m_MaxGroups = std::max(1, connections / 2);
    s->m_HasReaders = !s->m_Readers.idle.empty();
    // Upkeep gets a connection outside both pools, so it does not take one from the writers. The
    // thread starts only after that connection exists, because it asks it for the interval at
    // once.
    if (s->m_Writers.idle.front()->UpkeepIntervalMs() > 0) {
        s->m_Upkeep = connect(error);
        if (!s->m_Upkeep) return nullptr;
        s->m_UpkeepThread = std::thread([storage = s.get()] { storage->RunUpkeep(); });
    }
    return s;
}

// m_Stopping is set under the mutex the upkeep thread waits with; otherwise the change could fall
// between that thread's check and its sleep, and the notification would be missed. The join then
// waits for a running Upkeep() to finish.
SqlStorage::~SqlStorage() {
    {
        std::lock_guard lock(m_UpkeepMutex);
        m_Stopping = true;
    }
    m_UpkeepStop.notify_all();
    if (m_UpkeepThread.joinable()) m_UpkeepThread.join();
}

void SqlStorage::RunUpkeep() {
    const auto interval = std::chrono::milliseconds(m_Upkeep->UpkeepIntervalMs());
    std::unique_lock lock(m_UpkeepMutex);
    // False means the interval passed without a stop and starts a round; true means m_Stopping is
    // set and ends the loop. The first round therefore runs one interval after the start.
    while (!m_UpkeepStop.wait_for(lock, interval, [this] { return m_Stopping; })) {
        lock.unlock();
        m_Upkeep->Upkeep();
        lock.lock();
    }
}

// A borrowed connection, given back however the borrower leaves.
class SqlStorage::Lease {
public:
    // Waits without a time limit for an idle connection. A thread that already holds a lease
    // should not ask the same pool for another, since with all connections lent out that way
    // nobody could go on.
    explicit Lease(Pool& pool) : m_Pool(pool) {
        std::unique_lock lock(pool.mutex);
        pool.free.wait(lock, [&] { return !pool.idle.empty(); });
        m_Connection = std::move(pool.idle.back());
        pool.idle.pop_back();
    }
    // The connection goes back in the state the borrower left it, so a transaction must be
    // committed or rolled back before the lease ends.
    ~Lease() {
        {
            std::lock_guard lock(m_Pool.mutex);
            m_Pool.idle.push_back(std::move(m_Connection));
        }
        m_Pool.free.notify_one();
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    SqlConnection* operator->() { return m_Connection.get(); }
    SqlConnection& operator*() { return *m_Connection; }

private:
    Pool& m_Pool;
    std::unique_ptr<SqlConnection> m_Connection;
};

// Runs `body` between Begin and Commit on one writer connection; true means that the commit
// succeeded. When `body` returns false or throws, its statements are rolled back, so a method that
// wants its changes kept must return true even if its answer is a refusal. Variables that `body`
// filled keep their values after a rollback.
bool SqlStorage::Transaction(const std::function<bool(SqlConnection&)>& body) {
    Lease c(m_Writers);
    bool ok = c->Begin();
    if (ok) {
        try {
            ok = body(*c);
        } catch (const std::exception& e) {
            ServerLog::Error("SqlStorage::Transaction", e.what());
            ok = false;
        }
        if (ok) ok = c->Commit();
        if (!ok) c->Rollback();
    }
    return ok;
}

// A record as last read or written by this process. `lock` is the record's lock: held for a
// whole change, its commit included.
struct SqlStorage::Cached {
    std::mutex lock;
    bool loaded = false;
    Json doc;
    std::optional<std::string> version;  // none: there is no row
};

// One record write waiting for, or in, a group's transaction.
struct SqlStorage::Write {
    enum class State { Queued, Written, Conflict, Replayed, Failed };
    std::string_view table;
    // `key` and `side` point at data of the caller, which stays valid because the caller waits in
    // CommitInGroup until its group is done.
    const std::string* key = nullptr;
    std::string text;
    std::optional<std::string> version;  // the version the change was worked out on
    UserWrite* side = nullptr;           // ledger rows and once-used identifiers beside it
    int64_t firstSeq = 0;
    State state = State::Queued;
    std::string written;  // the new version
    ReplayKey replayed;
};

// Returns the one shared entry of a record in this process, made empty on first use and loaded
// later under its own lock. Handing out the same entry makes changes to one record take turns.
std::shared_ptr<SqlStorage::Cached> SqlStorage::CachedRecord(std::string_view table, const std::string& key) {
    std::string name;
    name.reserve(table.size() + 1 + key.size());
    name.append(table).append(1, '\n').append(key);
    Shard& shard = m_Shards[std::hash<std::string>{}(name) % m_Shards.size()];
    std::lock_guard lock(shard.mutex);
    auto [it, fresh] = shard.records.try_emplace(std::move(name));
    if (!fresh) return it->second;
    it->second = std::make_shared<Cached>();
    auto record = it->second;
    // Over its share, the shard forgets records nobody is changing now.
    if (shard.records.size() > kCACHED_RECORDS / m_Shards.size()) {
        // A use count of 1 means that only the map holds the entry, and nobody can fetch it while
        // the shard's mutex is held. An entry in use must stay: without it, the next caller would
        // get a second entry with a second lock for the same record.
        for (auto other = shard.records.begin(); other != shard.records.end();) {
            if (other->second != record && other->second.use_count() == 1) other = shard.records.erase(other);
            else ++other;
            // Trimming aims at half the share, so that the scan does not run at each new record:
            // with a share of 100, the 101st entry starts it and it stops at 50, if enough entries
            // are free.
            if (shard.records.size() <= kCACHED_RECORDS / m_Shards.size() / 2) break;
        }
    }
    return record;
}

// Called with the record's lock held. On failure `loaded` stays false, so the next change reads
// again. Without a row the document becomes JSON null and `version` stays empty, which later makes
// the write an INSERT.
bool SqlStorage::LoadCached(Cached& record, std::string_view table, const std::string& key) {
    std::vector<SqlConnection::Row> rows;
    {
        Lease c(ReadPool());
        if (!c->Exec("SELECT doc, ver FROM " + std::string(table) + " WHERE uid = $1", {key}, &rows)) return false;
    }
    const bool exists = !rows.empty() && rows[0][1];
    auto doc = ParseDoc(exists ? rows[0][0] : std::nullopt, "SqlStorage::UpdateDocument");
    if (!doc) return false;
    record.doc = std::move(*doc);
    record.version = exists ? rows[0][1] : std::nullopt;
    record.loaded = true;
    return true;
}

// Changes one record: load it if no valid copy is kept, let `fn` edit the copy, commit the text
// through a group, and start again on a conflict, with 8 attempts at most. `fn` returns false when
// it wants no change. It must be repeatable, and must not change the same record through this
// storage, because the record's lock is held throughout and is not recursive.
Storage::WriteResult SqlStorage::UpdateDocument(std::string_view table, const std::string& key, const DocumentFn& fn,
                                                UserWrite* side, ReplayKey* replayed) {
    auto record = CachedRecord(table, key);
    std::lock_guard account(record->lock);
    for (int attempt = 0; attempt < 8; ++attempt) {
        // A copy read just now settles a refusal by `fn`. A kept copy may be behind another
        // process's write, so a refusal based on it is checked against the stored version below.
        const bool fresh = !record->loaded;
        if (fresh && !LoadCached(*record, table, key)) return WriteResult::Failed;
        Write w;
        try {
            if (!fn(record->doc)) {
                // `fn` may have changed the document before it gave up: read it again next time.
                record->loaded = false;
                if (fresh) return WriteResult::Unchanged;
                // Decided on the kept copy: it stands only if nobody wrote since.
                std::vector<SqlConnection::Row> rows;
                Lease c(ReadPool());
                if (!c->Exec("SELECT ver FROM " + std::string(table) + " WHERE uid = $1", {key}, &rows)) return WriteResult::Failed;
                std::optional<std::string> now = rows.empty() ? std::nullopt : rows[0][0];
                if (now == record->version) return WriteResult::Unchanged;
                continue;
            }
            w.text = DumpDoc(record->doc);
        } catch (const std::exception& e) {
            ServerLog::Error("SqlStorage::UpdateDocument", e.what());
            record->loaded = false;
            return WriteResult::Failed;
        }
        w.table = table;
        w.key = &key;
        w.version = record->version;
        w.side = side;
        if (side && !side->ledger.empty()) {
            // ChangeUser has already raised the count in the document, so the first number is
            // worked out backwards: a count of 10 with 3 new rows is now 13, and 13 - 3 + 1 gives
            // 11.
            w.firstSeq = record->doc.value(kLEDGER_SEQ, int64_t{0}) - static_cast<int64_t>(side->ledger.size()) + 1;
        }
        // Blocks until the write's group is done. The record's lock stays held meanwhile, so a
        // group contains a record at most once.
        CommitInGroup(w);
        if (w.state == Write::State::Written) {
            record->version = w.written;
            return WriteResult::Written;
        }
        // The copy now holds a change that was not stored, so it is dropped for each outcome other
        // than Written.
        record->loaded = false;
        if (w.state == Write::State::Replayed) {
            if (replayed) *replayed = w.replayed;
            return WriteResult::Replayed;
        }
        if (w.state == Write::State::Failed) return WriteResult::Failed;
        // Conflict: another process wrote first; work the change out again on what it wrote.
    }
    ServerLog::Error("SqlStorage::UpdateDocument", "the document kept changing under the update");
    return WriteResult::Failed;
}

// Writes queued together, committed in one transaction by one of their writers.
struct SqlStorage::Group {
    std::vector<Write*> writes;
    bool done = false;             // under m_GroupMutex
    std::condition_variable wake;  // with m_GroupMutex: done, or this group may have a leader
};

// Joins the last waiting group, or opens one when there is none or it is full, and returns once
// that group's outcome is known. One writer of the front group leads as soon as a commit slot is
// free; the others sleep. While all slots are busy the groups fill up, so under load more writes
// share one commit.
void SqlStorage::CommitInGroup(Write& w) {
    std::unique_lock lock(m_GroupMutex);
    if (m_Waiting.empty() || m_Waiting.back()->writes.size() >= kMAX_GROUP) m_Waiting.push_back(std::make_shared<Group>());
    std::shared_ptr<Group> group = m_Waiting.back();
    group->writes.push_back(&w);
    for (;;) {
        if (group->done) return;
        // m_MaxGroups is half the writer connections, at least 1: with 8 of them, up to 4 groups
        // commit at once. Only the front group may start, so groups start in order of arrival.
        if (m_Committing < m_MaxGroups && m_Waiting.front() == group) break;
        group->wake.wait(lock);
    }
    // This writer leads: it commits the whole group, its own write among them.
    m_Waiting.pop_front();
    // Once popped, the group cannot be joined any more, because newcomers look only at the back of
    // m_Waiting. That is why the leader may use `writes` after unlocking.
    ++m_Committing;
    std::shared_ptr<Group> next = m_Committing < m_MaxGroups && !m_Waiting.empty() ? m_Waiting.front() : nullptr;
    lock.unlock();
    if (next) next->wake.notify_one();
    try {
        CommitGroup(group->writes);
    } catch (const std::exception& e) {
        // Whatever went wrong, the group's writers are told, or they would wait for ever.
        ServerLog::Error("SqlStorage::CommitGroup", e.what());
        for (Write* each : group->writes) each->state = Write::State::Failed;
    }
    lock.lock();
    --m_Committing;
    // Set under the mutex, together with freeing the slot. `group` and `next` are shared pointers,
    // so their `wake` outlives the unlock even if woken writers have already left.
    group->done = true;
    next = m_Waiting.empty() ? nullptr : m_Waiting.front();
    lock.unlock();
    // The next group's leader is woken before this group's writers, so its commit starts while
    // they are being woken (a wake-up costs about as much as a write).
    if (next) next->wake.notify_one();
    group->wake.notify_all();
}

// Runs under no lock; its writers read their results once the group is done.
void SqlStorage::CommitGroup(std::vector<Write*>& group) {
    // The same order in every process, so two groups never wait on each other's rows.
    std::sort(group.begin(), group.end(), [](const Write* a, const Write* b) {
        // Sorting also puts the writes of one table next to each other, which the joined updates
        // below rely on.
        return std::tie(a->table, *a->key) < std::tie(b->table, *b->key);
    });
    // Results are gathered here and copied to the writes only at the end, because a failed
    // transaction makes them void and the writes may then be run again one by one.
    std::vector<Write::State> states(group.size(), Write::State::Failed);
    std::vector<std::string> versions(group.size());
    std::vector<ReplayKey> replays(group.size());
    std::vector<bool> joined(group.size(), false);
    // Where each statement is a round trip, the group's plain record updates (a version to check,
    // no once-used identifier) go as one statement per table, and their ledger rows as one more.
    auto joinedWrites = [&](SqlConnection* c, size_t from, size_t to) {
        std::vector<size_t> ledgered;
        for (size_t first = from; first < to;) {
            std::string_view table = group[first]->table;
            std::vector<size_t> plain;
            size_t end = first;
            for (; end < to && group[end]->table == table; ++end)
                if (group[end]->version && !(group[end]->side && !group[end]->side->once.empty())) plain.push_back(end);
            first = end;
            // A lone plain update gains nothing from joining; it stays unmarked in `joined`, and
            // the loop in `writes` handles it.
            if (plain.size() < 2) continue;
            const std::string t(table);
            std::string sql = "UPDATE " + t + " AS t SET doc = v.doc, ver = t.ver + 1 FROM (VALUES ";
            std::vector<std::string> params;
            for (size_t k = 0; k < plain.size(); ++k) {
                const Write& w = *group[plain[k]];
                const size_t n = params.size();
                // Three parameters per record: the first uses $1 to $3, the second $4 to $6. The
                // version is cast because parameters are text and it is compared with a BIGINT
                // column.
                sql += (k ? ", (" : "(") + ("$" + std::to_string(n + 1)) + ", $" + std::to_string(n + 2) + ", CAST($" +
                       std::to_string(n + 3) + " AS BIGINT))";
                params.push_back(*w.key);
                params.push_back(w.text);
                params.push_back(*w.version);
            }
            sql += ") AS v (uid, doc, ver) WHERE t.uid = v.uid AND t.ver = v.ver RETURNING t.uid, t.ver";
            std::vector<SqlConnection::Row> rows;
            if (!c->Exec(sql, params, &rows)) return false;
            const auto written = WrittenVersions(rows);
            for (size_t i : plain) {
                // A conflict is marked as joined too, so that `writes` does not try it a second
                // time.
                joined[i] = true;
                auto it = written.find(*group[i]->key);
                if (it == written.end()) {
                    states[i] = Write::State::Conflict;
                    continue;
                }
                states[i] = Write::State::Written;
                versions[i] = it->second;
                if (group[i]->side && !group[i]->side->ledger.empty()) ledgered.push_back(i);
            }
        }
        if (ledgered.empty()) return true;
        std::string sql = "INSERT INTO nm_ledger (uid, seq, at, item, delta, balance, source, source_id) VALUES ";
        std::vector<std::string> params;
        for (size_t i : ledgered) {
            const Write& w = *group[i];
            int64_t seq = w.firstSeq - 1;
            for (const LedgerEntry& e : w.side->ledger) {
                sql += params.empty() ? "(" : ", (";
                // `params` grows only after the placeholders are built, so the first ledger row
                // gets $1 to $8 and the second $9 to $16.
                for (int k = 1; k <= 8; ++k) sql += (k > 1 ? ", $" : "$") + std::to_string(params.size() + k);
                sql += ")";
                for (std::string v : {*w.key, std::to_string(++seq), std::to_string(w.side->time), std::to_string(e.item),
                                      std::to_string(e.delta), std::to_string(e.balance), e.source, e.sourceId})
                    params.push_back(std::move(v));
            }
        }
        return c->Exec(sql, params);
    };
    // Runs the writes from `from` up to, not including, `to` inside an open transaction. False
    // means an error that ends the transaction; conflicts and replays are only noted in `states`,
    // and the loop goes on.
    auto writes = [&](SqlConnection* c, size_t from, size_t to) {
        // Marks left by a failed first run would make the separate runs skip their write.
        std::fill(joined.begin(), joined.end(), false);
        if (c->JoinsStatements() && to - from > 1 && !joinedWrites(c, from, to)) return false;
        for (size_t i = from; i < to; ++i) {
            if (joined[i]) continue;
            Write& w = *group[i];
            const std::string t(w.table);
            const bool hasSide = w.side && (!w.side->ledger.empty() || !w.side->once.empty());
            // A write refused beside the record (a replayed identifier) takes back only its own
            // rows. Any other failure is an error, which fails the group and is handled below.
            const bool savepoint = w.side && !w.side->once.empty();
            if (savepoint && !c->Script("SAVEPOINT nm_write")) return false;
            std::vector<SqlConnection::Row> rows;
            // An update needs the row at the expected version, an insert needs no row at all; if
            // that does not hold, RETURNING yields nothing and the write is a conflict. An
            // inserted row starts at version 0, the column's default.
            bool ok = w.version ? c->Exec("UPDATE " + t + " SET doc = $2, ver = ver + 1 WHERE uid = $1 AND ver = $3 RETURNING ver",
                                          {*w.key, w.text, *w.version}, &rows)
                                : c->Exec("INSERT INTO " + t + " (uid, doc) VALUES ($1, $2) ON CONFLICT (uid) DO NOTHING RETURNING ver",
                                          {*w.key, w.text}, &rows);
            if (!ok) return false;
            if (rows.empty() || !rows[0][0]) {
                states[i] = Write::State::Conflict;
                if (savepoint && !c->Script("RELEASE SAVEPOINT nm_write")) return false;
                continue;
            }
            versions[i] = *rows[0][0];
            states[i] = Write::State::Written;
            if (!hasSide) continue;
            const std::string time = std::to_string(w.side->time);
            for (const ReplayKey& k : w.side->once) {
                rows.clear();
                // The primary key (kind, id) decides: an identifier already stored, under
                // whichever uid, returns no row.
                if (!c->Exec("INSERT INTO nm_replay (kind, id, uid, at) VALUES ($1, $2, $3, $4) ON CONFLICT DO NOTHING RETURNING id",
                             {k.kind, k.id, *w.key, time}, &rows))
                    return false;
                if (rows.empty()) {
                    states[i] = Write::State::Replayed;
                    replays[i] = k;
                    break;
                }
            }
            if (states[i] == Write::State::Replayed) {
                // The record's row is already written at this point, so going back to the
                // savepoint undoes it, along with identifiers stored earlier in this loop.
                // ROLLBACK TO leaves the savepoint open, hence the RELEASE.
                if (!c->Script("ROLLBACK TO SAVEPOINT nm_write") || !c->Script("RELEASE SAVEPOINT nm_write")) return false;
                continue;
            }
            int64_t seq = w.firstSeq - 1;
            for (const LedgerEntry& e : w.side->ledger)
                if (!c->Exec("INSERT INTO nm_ledger (uid, seq, at, item, delta, balance, source, source_id) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
                             {*w.key, std::to_string(++seq), time, std::to_string(e.item), std::to_string(e.delta),
                              std::to_string(e.balance), e.source, e.sourceId}))
                    return false;
            if (savepoint && !c->Script("RELEASE SAVEPOINT nm_write")) return false;
        }
        return true;
    };
    // A group of only plain updates of one table goes as one statement committed on its own: the
    // record updates and, in the same statement, the ledger rows of those whose version held. One
    // round trip instead of four (begin, updates, ledger rows, commit).
    auto alone = [&](size_t from, size_t to) {
        // A write without a version is an insert, and one with once-used identifiers needs a
        // savepoint, so neither fits the single statement.
        for (size_t i = from; i < to; ++i)
            if (!group[i]->version || (group[i]->side && !group[i]->side->once.empty()) || group[i]->table != group[from]->table)
                return false;
        return true;
    };
    // Builds one statement of named parts: `v` holds the new texts, `u` updates the rows whose
    // version still matches, `l` adds ledger rows, and the last SELECT reports what `u` wrote.
    // Being one statement, it takes effect as a whole or not at all, without Begin and Commit.
    auto oneStatement = [&](SqlConnection* c, size_t from, size_t to) {
        std::string sql = "WITH v (uid, doc, ver) AS (VALUES ";
        std::vector<std::string> params;
        // Stores a value and returns its placeholder in one step, so the two match in whatever
        // order the parts of an expression are evaluated.
        auto next = [&](std::string value) {
            params.push_back(std::move(value));
            return "$" + std::to_string(params.size());
        };
        for (size_t i = from; i < to; ++i) {
            const Write& w = *group[i];
            sql += (i > from ? ", (" : "(") + next(*w.key) + ", " + next(w.text) + ", CAST(" + next(*w.version) + " AS BIGINT))";
        }
        sql += "), u AS (UPDATE " + std::string(group[from]->table) +
               " AS t SET doc = v.doc, ver = t.ver + 1 FROM v WHERE t.uid = v.uid AND t.ver = v.ver RETURNING t.uid, t.ver)";
        std::string ledger;
        for (size_t i = from; i < to; ++i) {
            const Write& w = *group[i];
            if (!w.side) continue;
            int64_t seq = w.firstSeq - 1;
            for (const LedgerEntry& e : w.side->ledger) {
                ledger += ledger.empty() ? "(" : ", (";
                ledger += next(*w.key) + ", CAST(" + next(std::to_string(++seq)) + " AS BIGINT), CAST(" +
                          next(std::to_string(w.side->time)) + " AS BIGINT), CAST(" + next(std::to_string(e.item)) +
                          " AS INTEGER), CAST(" + next(std::to_string(e.delta)) + " AS BIGINT), CAST(" +
                          next(std::to_string(e.balance)) + " AS BIGINT), " + next(e.source) + ", " + next(e.sourceId) + ")";
            }
        }
        // The join with `u` drops the ledger rows of a record whose update found another version.
        // With no ledger rows this part is left out, since an empty VALUES list is not valid SQL.
        if (!ledger.empty())
            sql += ", l AS (INSERT INTO nm_ledger (uid, seq, at, item, delta, balance, source, source_id) "
                   "SELECT r.uid, r.seq, r.at, r.item, r.delta, r.balance, r.source, r.source_id FROM (VALUES " +
                   ledger + ") AS r (uid, seq, at, item, delta, balance, source, source_id) JOIN u ON u.uid = r.uid)";
        sql += " SELECT uid, ver FROM u";
        std::vector<SqlConnection::Row> rows;
        if (!c->Exec(sql, params, &rows)) return false;
        const auto written = WrittenVersions(rows);
        for (size_t i = from; i < to; ++i) {
            auto it = written.find(*group[i]->key);
            states[i] = it == written.end() ? Write::State::Conflict : Write::State::Written;
            if (it != written.end()) versions[i] = it->second;
        }
        return true;
    };
    // Uses one writer connection, with a single statement where that is possible and a transaction
    // otherwise. True does not mean that each write was stored: conflicts and replays are left in
    // `states`.
    auto run = [&](size_t from, size_t to) {
        Lease c(m_Writers);
        if (c->JoinsStatements() && alone(from, to)) return oneStatement(&*c, from, to);
        bool ok = c->Begin() && writes(&*c, from, to) && c->Commit();
        if (!ok) c->Rollback();
        return ok;
    };
    if (!run(0, group.size())) {
        // The COMMIT may have landed before its answer was lost: a write whose row holds its text
        // at the version after its own is written, and must not be worked out a second time.
        // One bad write must not fail the others: the rest go each alone, in its own transaction.
        std::fill(states.begin(), states.end(), Write::State::Failed);
        // A group of one is not run again: if it did not land, it stays Failed. In a larger group
        // each separate run sets its own state, so one write may end as Written and its neighbour
        // as Conflict.
        for (size_t i = 0; i < group.size(); ++i) {
            if (auto version = Landed(*group[i])) {
                states[i] = Write::State::Written;
                versions[i] = *version;
            } else if (group.size() > 1 && !run(i, i + 1)) {
                states[i] = Write::State::Failed;
            }
        }
    }
    for (size_t i = 0; i < group.size(); ++i) {
        group[i]->written = std::move(versions[i]);
        group[i]->replayed = std::move(replays[i]);
        group[i]->state = states[i];
    }
}

// Tells whether a write is in the database although its commit was reported as failed. Text and
// version must both match: a change worked out on version 4 has to be found at 5, an insert at 0.
// A failed read counts as not landed.
std::optional<std::string> SqlStorage::Landed(const Write& w) {
    std::vector<SqlConnection::Row> rows;
    Lease c(ReadPool());
    if (!c->Exec("SELECT doc, ver FROM " + std::string(w.table) + " WHERE uid = $1", {*w.key}, &rows) || rows.empty() ||
        rows[0].size() != 2 || rows[0][0] != w.text || !rows[0][1])
        return std::nullopt;
    const std::string expected = w.version ? std::to_string(std::stoll(*w.version) + 1) : "0";
    if (*rows[0][1] != expected) return std::nullopt;
    return expected;
}

// Reads the stored row and not the kept copy, so it does not wait for the record's lock. A missing
// row gives JSON null; nullopt means a failed query or a damaged document.
std::optional<Json> SqlStorage::LoadDocument(std::string_view table, const std::string& key) {
    Lease c(ReadPool());
    std::vector<SqlConnection::Row> rows;
    bool ok = c->Exec("SELECT doc FROM " + std::string(table) + " WHERE uid = $1", {key}, &rows);
    if (!ok) return std::nullopt;
    return ParseDoc(rows.empty() ? std::nullopt : rows[0][0], "SqlStorage::LoadDocument");
}

bool SqlStorage::UpdateUser(const std::string& uid, bool, const DocumentFn& fn) {
    auto r = UpdateDocument("nm_users", uid, fn);
    return r == WriteResult::Written || r == WriteResult::Unchanged;
}
std::optional<Json> SqlStorage::LoadUser(const std::string& uid) { return LoadDocument("nm_users", uid); }

// Changes a user's document and, in the same commit, adds the ledger rows and once-used
// identifiers that `fn` put into `write`. If an identifier was used before, nothing is stored, and
// `replayed`, when given, receives that identifier.
Storage::WriteResult SqlStorage::ChangeUser(const std::string& uid, bool, const ChangeFn& fn, ReplayKey* replayed) {
    UserWrite write;
    return UpdateDocument(
        "nm_users", uid,
        [&](Json& doc) {
            // Started afresh on each run: after a conflict `fn` runs again and would otherwise add
            // its rows twice.
            write = UserWrite{};
            if (!fn(doc, write)) return false;
            // The ledger's numbers are counted in the document, which is written under the
            // record's version check in the same transaction as the rows.
            if (!write.ledger.empty())
                doc[kLEDGER_SEQ] = doc.value(kLEDGER_SEQ, int64_t{0}) + static_cast<int64_t>(write.ledger.size());
            return true;
        },
        &write, replayed);
}

// nullopt means the query failed, an empty list that there are no rows. A row lacking one of its
// numbers is left out, while a missing source text becomes empty.
std::optional<std::vector<Storage::LedgerRow>> SqlStorage::Ledger(const std::string& uid) {
    Lease c(ReadPool());
    std::vector<SqlConnection::Row> rows;
    if (!c->Exec("SELECT seq, at, item, delta, balance, source, source_id FROM nm_ledger WHERE uid = $1 ORDER BY seq", {uid}, &rows))
        return std::nullopt;
    std::vector<LedgerRow> out;
    for (auto& r : rows) {
        if (r.size() < 7 || !r[0] || !r[1] || !r[2] || !r[3] || !r[4]) continue;
        out.push_back({std::stoll(*r[0]), std::stoll(*r[1]),
                       LedgerEntry{std::stoi(*r[2]), std::stoll(*r[3]), std::stoll(*r[4]), r[5].value_or(""), r[6].value_or("")}});
    }
    return out;
}

// nullopt means the query failed, which is not the same as unused. The answer may be outdated at
// once; a race is settled by the insert into nm_replay in CommitGroup.
std::optional<bool> SqlStorage::WasUsed(const ReplayKey& key) {
    Lease c(ReadPool());
    std::vector<SqlConnection::Row> rows;
    if (!c->Exec("SELECT uid FROM nm_replay WHERE kind = $1 AND id = $2", {key.kind, key.id}, &rows)) return std::nullopt;
    return !rows.empty();
}
bool SqlStorage::UpdateServerRecord(const DocumentFn& fn) {
    auto r = UpdateDocument("nm_server", kSERVER_KEY, fn);
    return r == WriteResult::Written || r == WriteResult::Unchanged;
}
std::optional<Json> SqlStorage::LoadServerRecord() { return LoadDocument("nm_server", kSERVER_KEY); }

bool SqlStorage::CreateAccount(const std::string& uid, int64_t now) {
    return Transaction([&](SqlConnection& c) {
        return c.Exec("INSERT INTO nm_accounts (uid, created) VALUES ($1, $2)", {uid, std::to_string(now)});
    });
}

// Returns the account an identity belongs to, and creates it under `newUid` when the identity is
// not known yet. A result other than `newUid` therefore means an existing account.
std::optional<std::string> SqlStorage::SignInIdentity(const std::string& provider, const std::string& subject,
                                                      const std::string& newUid, int64_t now) {
    std::optional<std::string> owner;
    bool ok = Transaction([&](SqlConnection& c) {
        std::vector<SqlConnection::Row> rows;
        if (!c.Exec("SELECT uid FROM nm_identities WHERE provider = $1 AND subject = $2", {provider, subject}, &rows))
            return false;
        if (!rows.empty() && rows[0][0]) {
            owner = rows[0][0];
            return true;
        }
        // Two first sign-ins racing: the identity row decides, the loser's account is rolled back.
        if (!c.Exec("INSERT INTO nm_identities (provider, subject, uid) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING",
                    {provider, subject, newUid}))
            return false;
        rows.clear();
        if (!c.Exec("SELECT uid FROM nm_identities WHERE provider = $1 AND subject = $2", {provider, subject}, &rows) ||
            rows.empty() || !rows[0][0])
            return false;
        owner = rows[0][0];
        if (*owner != newUid) return false;
        return c.Exec("INSERT INTO nm_accounts (uid, created) VALUES ($1, $2)", {newUid, std::to_string(now)});
    });
    // The transaction failed, but another owner had been read, so that owner is the answer. If the
    // owner is `newUid`, the failure means that the account was not made, and nothing is returned.
    if (!ok && owner && *owner != newUid) return owner;
    if (!ok) return std::nullopt;
    return owner;
}

// The insert does nothing when the identity already has an account, and reading it back tells the
// cases apart: the same uid gives Linked, so linking twice is harmless, and another uid gives
// Conflict without moving the identity.
Storage::LinkResult SqlStorage::LinkIdentity(const std::string& uid, const std::string& provider,
                                             const std::string& subject) {
    std::optional<std::string> owner;
    bool ok = Transaction([&](SqlConnection& c) {
        if (!c.Exec("INSERT INTO nm_identities (provider, subject, uid) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING",
                    {provider, subject, uid}))
            return false;
        std::vector<SqlConnection::Row> rows;
        if (!c.Exec("SELECT uid FROM nm_identities WHERE provider = $1 AND subject = $2", {provider, subject}, &rows) ||
            rows.empty())
            return false;
        owner = rows[0][0];
        return true;
    });
    if (!ok || !owner) return LinkResult::Failed;
    return *owner == uid ? LinkResult::Linked : LinkResult::Conflict;
}

std::optional<std::vector<std::string>> SqlStorage::Providers(const std::string& uid) {
    Lease c(ReadPool());
    std::vector<SqlConnection::Row> rows;
    bool ok = c->Exec("SELECT DISTINCT provider FROM nm_identities WHERE uid = $1 ORDER BY provider", {uid}, &rows);
    if (!ok) return std::nullopt;
    std::vector<std::string> out;
    for (auto& r : rows)
        if (r[0]) out.push_back(*r[0]);
    return out;
}

// ---- account service ----

bool SqlStorage::StoreRefreshToken(const std::string& hash, const std::string& uid, const std::string& family,
                                   int64_t expires, int64_t now, bool revokeOthers) {
    return Transaction([&](SqlConnection& c) {
        // Families before tokens, as a rotation locks them. Families from before the family
        // table have no row; their tokens are spent directly.
        if (revokeOthers && (!c.Exec("UPDATE nm_refresh_families SET revoked = 1 WHERE uid = $1", {uid}) ||
                             !c.Exec("UPDATE nm_refresh SET used = 1 WHERE uid = $1", {uid})))
            return false;
        // Spent tokens stay until they expire, so that showing one again is still recognised. A
        // family goes only when none of its tokens is left, which is why the tokens are deleted
        // first.
        if (!c.Exec("DELETE FROM nm_refresh WHERE uid = $1 AND expires < $2", {uid, std::to_string(now)}) ||
            !c.Exec("DELETE FROM nm_refresh_families WHERE uid = $1 AND family NOT IN (SELECT family FROM nm_refresh WHERE uid = $1)",
                    {uid}))
            return false;
        // Inserted after the revocation above, which would otherwise spend the new token at once.
        return c.Exec("INSERT INTO nm_refresh (hash, uid, family, expires, used) VALUES ($1, $2, $3, $4, 0)",
                      {hash, uid, family, std::to_string(expires)}) &&
               c.Exec("INSERT INTO nm_refresh_families (family, uid, current, rotated) VALUES ($1, $2, $3, $4) "
                      "ON CONFLICT (family) DO NOTHING",
                      {family, uid, hash, std::to_string(now)});
    });
}

// Spends the token `hash` and stores `newHash` in the same family, answering Valid. An unknown or
// expired token gives Unknown; a spent one outside the grace window gives Reused and revokes its
// family. For these refusals the body still returns true, which for Reused is what commits the
// revocation. Failed means that the transaction did not go through.
Storage::RefreshUse SqlStorage::RotateRefreshToken(const std::string& hash, const std::string& newHash, int64_t newExpires,
                                                   int64_t now, int64_t graceMs) {
    using Kind = RefreshUse::Kind;
    RefreshUse use;
    bool ok = Transaction([&](SqlConnection& c) {
        std::vector<SqlConnection::Row> rows;
        if (!c.Exec("SELECT uid, family FROM nm_refresh WHERE hash = $1", {hash}, &rows)) return false;
        if (rows.empty() || !rows[0][0] || !rows[0][1]) {
            use.kind = Kind::Unknown;
            return true;
        }
        use.uid = *rows[0][0];
        use.family = *rows[0][1];
        // Every change to a family holds its row: a reuse and a rotation racing see each other.
        rows.clear();
        // A family without a row gets one here, so that there is something to lock. Its `previous`
        // is empty, which rules out the grace answer until a rotation fills it.
        if (!c.Exec("INSERT INTO nm_refresh_families (family, uid) VALUES ($1, $2) ON CONFLICT (family) DO NOTHING",
                    {use.family, use.uid}) ||
            !c.Exec("SELECT revoked, current, previous, rotated, grace_used FROM nm_refresh_families WHERE family = $1" +
                        std::string(c.LockSuffix()),
                    {use.family}, &rows) ||
            rows.empty())
            return false;
        const bool revoked = rows[0][0].value_or("0") != "0";
        const std::optional<std::string> current = rows[0][1], previous = rows[0][2];
        const int64_t rotated = std::stoll(rows[0][3].value_or("0"));
        const bool graceUsed = rows[0][4].value_or("0") != "0";
        // Read again under the lock: the first read may predate a rotation that just committed.
        rows.clear();
        if (!c.Exec("SELECT expires, used FROM nm_refresh WHERE hash = $1", {hash}, &rows)) return false;
        // A token that expires exactly now is already expired. This comes before the reuse check,
        // so a spent token shown after its expiry does not revoke the family.
        if (rows.empty() || !rows[0][0] || !rows[0][1] || std::stoll(*rows[0][0]) <= now) {
            use.kind = Kind::Unknown;
            return true;
        }
        const bool spent = *rows[0][1] != "0";
        if (revoked) {
            use.kind = Kind::Reused;
            return true;
        }
        // The window counts from the last normal rotation and serves one retry: with `rotated`
        // 1000 and `graceMs` 500, the previous token is accepted at 1499 and refused at 1500. A
        // `graceMs` of 0 turns it off.
        const bool grace = spent && previous == hash && current && !graceUsed && graceMs > 0 && now - rotated < graceMs;
        if (spent && !grace) {
            use.kind = Kind::Reused;
            return c.Exec("UPDATE nm_refresh_families SET revoked = 1 WHERE family = $1", {use.family}) &&
                   c.Exec("UPDATE nm_refresh SET used = 1 WHERE family = $1", {use.family});
        }
        rows.clear();
        if (!c.Exec("SELECT generation FROM nm_token_generation WHERE uid = $1", {use.uid}, &rows)) return false;
        use.generation = rows.empty() || !rows[0][0] ? 0 : std::stoll(*rows[0][0]);
        use.kind = Kind::Valid;
        // The grace answer replaces the newest token, which its holder never stored.
        const std::string& spend = grace ? *current : hash;
        // A grace answer leaves `previous` and `rotated` alone and sets grace_used, so the same
        // token shown a third time revokes the family. A normal rotation moves `hash` to
        // `previous`, restarts the window and clears grace_used.
        return c.Exec("DELETE FROM nm_refresh WHERE uid = $1 AND expires < $2", {use.uid, std::to_string(now)}) &&
               c.Exec("UPDATE nm_refresh SET used = 1 WHERE hash = $1", {spend}) &&
               c.Exec("INSERT INTO nm_refresh (hash, uid, family, expires, used) VALUES ($1, $2, $3, $4, 0)",
                      {newHash, use.uid, use.family, std::to_string(newExpires)}) &&
               (grace ? c.Exec("UPDATE nm_refresh_families SET current = $2, grace_used = 1 WHERE family = $1", {use.family, newHash})
                      : c.Exec("UPDATE nm_refresh_families SET current = $2, previous = $3, rotated = $4, grace_used = 0 WHERE family = $1",
                               {use.family, newHash, hash, std::to_string(now)}));
    });
    if (!ok) use.kind = Kind::Failed;
    return use;
}

std::optional<int64_t> SqlStorage::TokenGeneration(const std::string& uid) {
    Lease c(ReadPool());
    std::vector<SqlConnection::Row> rows;
    if (!c->Exec("SELECT generation FROM nm_token_generation WHERE uid = $1", {uid}, &rows)) return std::nullopt;
    return rows.empty() || !rows[0][0] ? 0 : std::stoll(*rows[0][0]);
}

std::optional<int64_t> SqlStorage::RevokeAccount(const std::string& uid) {
    int64_t generation = 0;
    bool ok = Transaction([&](SqlConnection& c) {
        std::vector<SqlConnection::Row> rows;
        // The first revocation creates the row at 1, above the 0 that stands for accounts without
        // a row; later ones add 1, so the number changes with each revocation.
        if (!c.Exec("INSERT INTO nm_token_generation (uid, generation) VALUES ($1, 1) ON CONFLICT (uid) DO UPDATE "
                    "SET generation = nm_token_generation.generation + 1 RETURNING generation",
                    {uid}, &rows) ||
            rows.empty() || !rows[0][0])
            return false;
        generation = std::stoll(*rows[0][0]);
        return c.Exec("UPDATE nm_refresh_families SET revoked = 1 WHERE uid = $1", {uid}) &&
               c.Exec("UPDATE nm_refresh SET used = 1 WHERE uid = $1", {uid});
    });
    if (!ok) return std::nullopt;
    return generation;
}

// ---- end of the account service ----

bool SqlStorage::CompleteAchievement(const std::string& uid, const std::string& id, int64_t now, bool& isNew) {
    isNew = false;
    return Transaction([&](SqlConnection& c) {
        std::vector<SqlConnection::Row> rows;
        if (!c.Exec("INSERT INTO nm_achievements (uid, id, completed) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING RETURNING id",
                    {uid, id, std::to_string(now)}, &rows))
            return false;
        // RETURNING yields a row only for a real insert, so a repeated completion keeps its first
        // time and leaves `isNew` false. `isNew` is set before the commit and counts only if the
        // call returns true.
        isNew = !rows.empty();
        return true;
    });
}

// Oldest first, with the id deciding between equal times, so the order is stable. nullopt means
// the query failed.
std::optional<std::vector<std::pair<std::string, int64_t>>> SqlStorage::Achievements(const std::string& uid) {
    Lease c(ReadPool());
    std::vector<SqlConnection::Row> rows;
    bool ok = c->Exec("SELECT id, completed FROM nm_achievements WHERE uid = $1 ORDER BY completed, id", {uid}, &rows);
    if (!ok) return std::nullopt;
    std::vector<std::pair<std::string, int64_t>> out;
    for (auto& r : rows)
        if (r[0] && r[1]) out.emplace_back(*r[0], std::stoll(*r[1]));
    return out;
}
