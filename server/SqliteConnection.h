#pragma once
#include "SqlConnection.h"

#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

// An SQLite database in WAL mode, its files readable by their owner only. A committed write survives the process being killed; with
// `fullSync` it also survives a power loss. Its log is checkpointed by Upkeep(), not by commits.
class SqliteConnection : public SqlConnection {
public:
    static std::unique_ptr<SqliteConnection> Open(const std::string& path, bool fullSync, std::string& error);
    ~SqliteConnection() override;
    bool Script(std::string_view sql) override;
    bool Exec(std::string_view sql, const std::vector<std::string>& params, std::vector<Row>* rows) override;
    bool Begin() override;
    bool Commit() override;
    void Rollback() override;
    std::string_view LockSuffix() const override { return ""; }
    // PRAGMA quick_check's findings.
    std::string CheckIntegrity() override;
    // Copies the log back into the database: done here rather than by the committing writer,
    // which would otherwise stall every thousand pages for a checkpoint and its flushes.
    int UpkeepIntervalMs() const override { return 25; }
    void Upkeep() override;

private:
    explicit SqliteConnection(sqlite3* db) : m_Db(db) {}
    sqlite3* m_Db;
    std::unordered_map<std::string, sqlite3_stmt*> m_Statements;  // prepared once per text
};
