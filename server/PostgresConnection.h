#pragma once
#include "SqlConnection.h"

#include <string>
#include <unordered_map>

struct pg_conn;

// A PostgreSQL connection through libpq; parameters always travel apart from the statement.
class PostgresConnection : public SqlConnection {
public:
    static std::unique_ptr<PostgresConnection> Open(const std::string& url, std::string& error);
    ~PostgresConnection() override;
    bool Script(std::string_view sql) override;
    bool Exec(std::string_view sql, const std::vector<std::string>& params, std::vector<Row>* rows) override;
    bool Begin() override;
    bool Commit() override;
    void Rollback() override;
    std::string_view LockSuffix() const override { return " FOR UPDATE"; }
    bool JoinsStatements() const override { return true; }

private:
    explicit PostgresConnection(pg_conn* conn) : m_Conn(conn) {}
    bool Healthy();
    // The statement's prepared name, preparing it on first use; empty when it runs unprepared.
    const std::string* Prepared(const std::string& sql, int params);
    pg_conn* m_Conn;
    // By text; a session's statements die with it, so a reset forgets them.
    std::unordered_map<std::string, std::string> m_Prepared;
    static constexpr size_t kMAX_PREPARED = 256;
};
