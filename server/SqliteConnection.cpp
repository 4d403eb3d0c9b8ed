#include "SqliteConnection.h"

#include "ServerLog.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {
constexpr int kBUSY_TIMEOUT_MS = 10000;
// The database holds every player's record and the account tokens' hashes. SQLite gives its
// journal files the main file's mode, so the main file is made (or set back) owner-only first.
bool MakePrivate(const std::string& path, std::string& error) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open " + path;
        return false;
    }
    ::close(fd);
    for (const std::string& file : {path, path + "-wal", path + "-shm"}) {
        struct stat st {};
        if (::stat(file.c_str(), &st) == 0 && (st.st_mode & 077)) {
            ServerLog::Warning("SqliteConnection::Open", file + " was readable by others; now owner-only");
            ::chmod(file.c_str(), 0600);
        }
    }
    return true;
}
}  // namespace

std::unique_ptr<SqliteConnection> SqliteConnection::Open(const std::string& path, bool fullSync, std::string& error) {
    if (!MakePrivate(path, error)) return nullptr;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBUSY_TIMEOUT_MS);
    std::unique_ptr<SqliteConnection> c(new SqliteConnection(db));
    // In WAL mode NORMAL has a commit in the operating system's hands before COMMIT returns, so
    // it survives the server being killed; FULL also waits for the disk (power loss), at one
    // flush per request.
    std::string pragmas = std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=") + (fullSync ? "FULL" : "NORMAL") +
                          "; PRAGMA wal_autocheckpoint=0; PRAGMA journal_size_limit=67108864;";
    if (!c->Script(pragmas)) {
        error = "cannot use " + path + " as an SQLite database: " + sqlite3_errmsg(db);
        return nullptr;
    }
    return c;
}

SqliteConnection::~SqliteConnection() {
    for (auto& [sql, stmt] : m_Statements) sqlite3_finalize(stmt);
    sqlite3_close(m_Db);
}

bool SqliteConnection::Script(std::string_view sql) {
    char* msg = nullptr;
    if (sqlite3_exec(m_Db, std::string(sql).c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
        ServerLog::Error("SqliteConnection::Script", msg ? msg : "failed");
        sqlite3_free(msg);
        return false;
    }
    return true;
}

bool SqliteConnection::Exec(std::string_view sql, const std::vector<std::string>& params, std::vector<Row>* rows) {
    sqlite3_stmt*& stmt = m_Statements[std::string(sql)];
    if (!stmt && sqlite3_prepare_v3(m_Db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                    nullptr) != SQLITE_OK) {
        ServerLog::Error("SqliteConnection::Exec", sqlite3_errmsg(m_Db));
        m_Statements.erase(std::string(sql));
        return false;
    }
    // "$N" is a named parameter to SQLite, numbered by first appearance; bind it by its name.
    for (size_t i = 0; i < params.size(); ++i) {
        int index = sqlite3_bind_parameter_index(stmt, ("$" + std::to_string(i + 1)).c_str());
        if (index > 0)
            sqlite3_bind_text(stmt, index, params[i].data(), static_cast<int>(params[i].size()), SQLITE_TRANSIENT);
    }
    bool ok = true;
    for (;;) {
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
            ServerLog::Error("SqliteConnection::Exec", sqlite3_errmsg(m_Db));
            ok = false;
            break;
        }
        if (!rows) continue;
        Row row;
        int n = sqlite3_column_count(stmt);
        for (int c = 0; c < n; ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
                row.emplace_back(std::nullopt);
            } else {
                auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                row.emplace_back(std::string(text, sqlite3_column_bytes(stmt, c)));
            }
        }
        rows->push_back(std::move(row));
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return ok;
}

std::string SqliteConnection::CheckIntegrity() {
    std::vector<Row> rows;
    if (!Exec("PRAGMA quick_check", {}, &rows)) return std::string("quick_check failed: ") + sqlite3_errmsg(m_Db);
    if (rows.size() == 1 && rows[0].size() == 1 && rows[0][0] == "ok") return {};
    std::string found;
    for (size_t i = 0; i < rows.size() && i < 3; ++i)
        if (!rows[i].empty() && rows[i][0]) found += (found.empty() ? "" : "; ") + *rows[i][0];
    return "quick_check: " + (found.empty() ? std::string("no answer") : found);
}

void SqliteConnection::Upkeep() {
    // PASSIVE copies the log without waiting for, or holding up, the writer and the readers. Under
    // steady writes it never reaches the end of the log, which only then starts over; so past
    // kLOG_FRAMES, RESTART holds the writer back for the little left to copy and the readers of
    // older pages to finish. Those take microseconds, so it waits briefly, and else tries again
    // next time: SQLite's own waits, in tens of milliseconds, would stall the writer as long.
    constexpr int kLOG_FRAMES = 4096;
    int logFrames = 0;
    int rc = sqlite3_wal_checkpoint_v2(m_Db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, nullptr);
    if (rc == SQLITE_OK && logFrames >= kLOG_FRAMES) {
        sqlite3_busy_handler(
            m_Db,
            [](void*, int tries) {
                if (tries >= 40) return 0;
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                return 1;
            },
            nullptr);
        rc = sqlite3_wal_checkpoint_v2(m_Db, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
        sqlite3_busy_timeout(m_Db, kBUSY_TIMEOUT_MS);
    }
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) ServerLog::Warning("SqliteConnection::Upkeep", sqlite3_errmsg(m_Db));
}

// IMMEDIATE takes the write lock at once, so the read inside the transaction is already locked.
bool SqliteConnection::Begin() { return Script("BEGIN IMMEDIATE"); }
bool SqliteConnection::Commit() { return Script("COMMIT"); }
void SqliteConnection::Rollback() { sqlite3_exec(m_Db, "ROLLBACK", nullptr, nullptr, nullptr); }
