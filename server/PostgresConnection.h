#pragma once
#include "SqlConnection.h"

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
    pg_conn* m_Conn;
};
