/*
 * Turns a storage address into an open SqlStorage: the scheme picks the database, and
 * SqlStorage::Create gets a callback that opens one connection of that kind, along with the number
 * of connections. An address with an unknown scheme, or an sqlite one with a bad option or no
 * path, gives null with the reason in `error`.
 */
#include "Storage.h"

#include "PostgresConnection.h"
#include "SqlStorage.h"
#include "SqliteConnection.h"

#include <algorithm>

namespace {
// SQLite has one writer; reads (the ID token's generation above all) go beside it, not behind it.
constexpr int kSQLITE_READERS = 4;
}  // namespace

std::unique_ptr<Storage> Storage::Open(const std::string& url, std::string& error, int connections) {
    if (url.rfind("sqlite:", 0) == 0) {
        std::string path = url.substr(7);
        bool fullSync = false;
        // The first '?' ends the path and all that follows is one option: "sqlite:a.db?sync=full"
        // opens "a.db" with full sync. Without an option fullSync stays false.
        if (auto q = path.find('?'); q != std::string::npos) {
            std::string option = path.substr(q + 1);
            path.resize(q);
            if (option != "sync=full" && option != "sync=normal") {
                error = "unknown SQLite option " + option + " (sync=full or sync=normal)";
                return nullptr;
            }
            fullSync = option == "sync=full";
        }
        if (path.empty()) {
            error = "sqlite: needs a file path";
            return nullptr;
        }
        return SqlStorage::Create([&](std::string& e) -> std::unique_ptr<SqlConnection> { return SqliteConnection::Open(path, fullSync, e); },
                                  1, error, kSQLITE_READERS);
    }
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
        return SqlStorage::Create([&](std::string& e) -> std::unique_ptr<SqlConnection> { return PostgresConnection::Open(url, e); },
                                  std::max(1, connections), error);
    }
    error = "unknown database address (use sqlite:PATH or postgresql://…)";
    return nullptr;
}
