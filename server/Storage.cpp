#include "Storage.h"

#include "PostgresConnection.h"
#include "SqlStorage.h"
#include "SqliteConnection.h"

namespace {
constexpr int kPOSTGRES_CONNECTIONS = 16;
}

std::unique_ptr<Storage> Storage::Open(const std::string& url, std::string& error) {
    if (url.rfind("sqlite:", 0) == 0) {
        std::string path = url.substr(7);
        if (path.empty()) {
            error = "sqlite: needs a file path";
            return nullptr;
        }
        return SqlStorage::Create([&](std::string& e) -> std::unique_ptr<SqlConnection> { return SqliteConnection::Open(path, e); },
                                  1, error);
    }
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
        return SqlStorage::Create([&](std::string& e) -> std::unique_ptr<SqlConnection> { return PostgresConnection::Open(url, e); },
                                  kPOSTGRES_CONNECTIONS, error);
    }
    error = "unknown database address (use sqlite:PATH or postgresql://…)";
    return nullptr;
}
