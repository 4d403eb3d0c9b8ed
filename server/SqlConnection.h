#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One database connection. Statements use $1, $2, … placeholders and
// take every parameter as text, so one statement text serves SQLite and PostgreSQL.
class SqlConnection {
public:
    using Row = std::vector<std::optional<std::string>>;
    virtual ~SqlConnection() = default;
    virtual bool Script(std::string_view sql) = 0;  // several statements, no parameters
    virtual bool Exec(std::string_view sql, const std::vector<std::string>& params, std::vector<Row>* rows = nullptr) = 0;
    virtual bool Begin() = 0;  // a write transaction
    virtual bool Commit() = 0;
    virtual void Rollback() = 0;
    // Appended to a SELECT that must lock its rows until the end of the transaction; empty
    // when the database has no row locks (then a transaction holds the whole database).
    virtual std::string_view LockSuffix() const = 0;
    // Whether each statement costs a round trip to a database server, so that joining several
    // into one statement is worth it.
    virtual bool JoinsStatements() const { return false; }
    // What is wrong with the database's file, checked at start; empty when sound or when the
    // database checks itself.
    virtual std::string CheckIntegrity() { return {}; }
    // Housekeeping the database leaves to its user, run every UpkeepIntervalMs() (0: none) on a
    // connection of its own, beside the work.
    virtual int UpkeepIntervalMs() const { return 0; }
    virtual void Upkeep() {}
};
