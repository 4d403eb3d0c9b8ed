/*
 * Runs SQL over a single libpq session that the object owns from Open to its destructor. Script
 * sends plain text, and Begin, Commit and Rollback are built on it. Exec sends a statement with
 * separate parameters, through a cached prepared statement when Prepared yields one. Both first go
 * through Healthy, which may replace the session and so empties the statement cache.
 */
#include "PostgresConnection.h"

#include "ServerLog.h"

#include <libpq-fe.h>

std::unique_ptr<PostgresConnection> PostgresConnection::Open(const std::string& url, std::string& error) {
    PGconn* conn = PQconnectdb(url.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message names host and database, never the password.
        error = std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(conn);
        // A failed attempt still leaves a connection object to free, and its message must be
        // copied before this call releases it.
        PQfinish(conn);
        return nullptr;
    }
    // From here the unique_ptr owns the connection, so the early return below closes it through
    // the destructor.
    std::unique_ptr<PostgresConnection> c(new PostgresConnection(conn));
    if (!c->Script("SET client_min_messages TO WARNING")) {
        error = "cannot configure the PostgreSQL session";
        return nullptr;
    }
    return c;
}

PostgresConnection::~PostgresConnection() { PQfinish(m_Conn); }

// A dropped connection is re-established once before the statement runs.
bool PostgresConnection::Healthy() {
    // This reads the state libpq last recorded and sends nothing. A link that broke unnoticed
    // fails the next statement, and the call after that resets it.
    if (PQstatus(m_Conn) == CONNECTION_OK) return true;
    m_Prepared.clear();
    PQreset(m_Conn);
    return PQstatus(m_Conn) == CONNECTION_OK;
}

bool PostgresConnection::Script(std::string_view sql) {
    if (!Healthy()) return false;
    PGresult* res = PQexec(m_Conn, std::string(sql).c_str());
    ExecStatusType st = PQresultStatus(res);
    bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (!ok) ServerLog::Error("PostgresConnection::Script", PQerrorMessage(m_Conn));
    PQclear(res);
    return ok;
}

bool PostgresConnection::Exec(std::string_view sql, const std::vector<std::string>& params, std::vector<Row>* rows) {
    if (!Healthy()) return false;
    std::vector<const char*> values;
    std::vector<int> lengths;
    // The pointers refer to the caller's strings, which outlive the call. An empty string goes out
    // as empty text, not as SQL NULL.
    for (const auto& p : params) {
        values.push_back(p.c_str());
        lengths.push_back(static_cast<int>(p.size()));
    }
    const std::string text(sql);
    const int n = static_cast<int>(params.size());
    const std::string* name = Prepared(text, n);
    PGresult* res = name ? PQexecPrepared(m_Conn, name->c_str(), n, values.data(), lengths.data(), nullptr, 0)
                         : PQexecParams(m_Conn, text.c_str(), n, nullptr, values.data(), lengths.data(), nullptr, 0);
    ExecStatusType st = PQresultStatus(res);
    bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (!ok) {
        ServerLog::Error("PostgresConnection::Exec", PQerrorMessage(m_Conn));
    } else if (rows && st == PGRES_TUPLES_OK) {
        // Rows are appended, so whatever the caller's vector already held stays in front.
        int n = PQntuples(res), cols = PQnfields(res);
        for (int r = 0; r < n; ++r) {
            Row row;
            for (int c = 0; c < cols; ++c) {
                // PQgetvalue gives an empty string for NULL too, so only this test keeps the two
                // apart.
                if (PQgetisnull(res, r, c)) row.emplace_back(std::nullopt);
                else row.emplace_back(std::string(PQgetvalue(res, r, c), PQgetlength(res, r, c)));
            }
            rows->push_back(std::move(row));
        }
    }
    PQclear(res);
    return ok;
}

// Parsed and planned once per session rather than on every call. The group statements come in
// many shapes (one per group size), so past a bound the rarer ones run unprepared.
const std::string* PostgresConnection::Prepared(const std::string& sql, int params) {
    if (auto it = m_Prepared.find(sql); it != m_Prepared.end()) return &it->second;
    if (m_Prepared.size() >= kMAX_PREPARED) return nullptr;
    // The map's size makes the name unique: with three entries the next is nm_3. A failed prepare
    // adds no entry, so its number is used again.
    std::string name = "nm_" + std::to_string(m_Prepared.size());
    PGresult* res = PQprepare(m_Conn, name.c_str(), sql.c_str(), params, nullptr);
    const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
    PQclear(res);
    // A statement that does not prepare runs unprepared, which reports why.
    if (!ok) return nullptr;
    return &m_Prepared.emplace(sql, std::move(name)).first->second;
}

bool PostgresConnection::Begin() { return Script("BEGIN"); }
bool PostgresConnection::Commit() { return Script("COMMIT"); }
void PostgresConnection::Rollback() { Script("ROLLBACK"); }
