#pragma once
// A game server on a loopback port with its own data folder and database, and a client for it.
#include "GameServer.h"
#include "engine/meta/Json.h"

#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

enum class Backend { Sqlite, Postgres };
std::string BackendName(Backend b);

// A fresh database per test: an SQLite file in the data folder, or a PostgreSQL schema of its
// own in NIGHTMARK_TEST_PG (dropped at the end). Empty url when PostgreSQL is not configured.
class TestDatabase {
public:
    TestDatabase(Backend backend, const std::filesystem::path& dir);
    ~TestDatabase();
    const std::string& Url() const { return m_Url; }

private:
    std::string m_Url;
    std::string m_Schema;
};

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};

// An account signed in through /auth/anonymous, with its tokens.
struct TestAccount {
    std::string uid, idToken, refreshToken;
};

class TestClient {
public:
    explicit TestClient(int port);
    httplib::Result PostForm(const std::string& path, const httplib::Params& form, const std::string& token = {});
    httplib::Result PostJson(const std::string& path, const Json& body, const std::string& token = {});
    httplib::Result Get(const std::string& path, const httplib::Headers& headers = {});
    static Json Body(const httplib::Result& r);

    TestAccount SignUp();
    Json GetAll(const TestAccount& a);                               // the record; its DT kept for Update
    Json Update(const TestAccount& a, int64_t dt, const Json& packet);  // the answer
    Json Update(const TestAccount& a, int64_t dt, const std::string& packetText);

private:
    httplib::Client m_Http;
};

// "ERROR" of a game answer: 0 for an answer without one, -1 for a body that is not an object.
int ErrorOf(const Json& answer);

// Controllable clock for token expiry; starts at the system time.
struct TestClock {
    std::atomic<int64_t> offsetMs{0};
    int64_t Now() const;
};
