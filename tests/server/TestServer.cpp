/*
 * Supplies the throwaway databases, folders, HTTP client and adjustable clock that the server
 * tests are built from. Random names keep tests running side by side apart, and destructors remove
 * what was created. The client's game calls go through PostForm and Body, so a failed request
 * comes back as JSON null rather than an exception, and ErrorOf turns that into -1.
 */
#include "TestServer.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <random>

namespace fs = std::filesystem;

std::string BackendName(Backend b) { return b == Backend::Sqlite ? "Sqlite" : "Postgres"; }

namespace {
std::string RandomSuffix() {
    static std::mt19937_64 rng(std::random_device{}());
    return std::to_string(rng());
}

bool RunPg(const std::string& url, const std::string& sql) {
    PGconn* c = PQconnectdb(url.c_str());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
        PGresult* r = PQexec(c, sql.c_str());
        // Only statements that return no rows count as a success here; a SELECT would give false.
        ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    // libpq needs this even after a failed connection, since the connection object is still
    // allocated.
    PQfinish(c);
    return ok;
}
}  // namespace

TestDatabase::TestDatabase(Backend backend, const fs::path& dir) {
    if (backend == Backend::Sqlite) {
        m_Url = "sqlite:" + (dir / "test.db").string();
        return;
    }
    const char* base = std::getenv("NIGHTMARK_TEST_PG");
    if (!base || !*base) return;
    m_Schema = "nm_test_" + RandomSuffix();
    if (!RunPg(base, "CREATE SCHEMA " + m_Schema)) {
        ADD_FAILURE() << "cannot create a schema in NIGHTMARK_TEST_PG";
        // An empty name tells the destructor that there is no schema to drop.
        m_Schema.clear();
        return;
    }
    std::string b = base;
    // The search path makes unqualified table names resolve inside this test's schema. %3D is an
    // encoded "=", needed within a URL parameter's value, and "&" is used when the base URL
    // already has a "?".
    m_Url = b + (b.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + m_Schema;
}

TestDatabase::~TestDatabase() {
    if (!m_Schema.empty()) RunPg(std::getenv("NIGHTMARK_TEST_PG"), "DROP SCHEMA " + m_Schema + " CASCADE");
}

TempDir::TempDir() {
    m_Path = fs::temp_directory_path() / ("nm-server-test-" + RandomSuffix());
    fs::create_directories(m_Path);
}
TempDir::~TempDir() {
    // The error_code form reports a failed removal without throwing, which a destructor must not
    // do.
    std::error_code ec;
    fs::remove_all(m_Path, ec);
}

TestClient::TestClient(int port) : m_Http("127.0.0.1", port) {
    m_Http.set_keep_alive(true);
    m_Http.set_tcp_nodelay(true);
    m_Http.set_read_timeout(30, 0);
}

httplib::Result TestClient::PostForm(const std::string& path, const httplib::Params& form, const std::string& token) {
    httplib::Headers h;
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    return m_Http.Post(path.c_str(), h, form);
}

httplib::Result TestClient::PostJson(const std::string& path, const Json& body, const std::string& token) {
    httplib::Headers h;
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    // A null body is sent as empty text, not as the word "null"; SignUp relies on this.
    return m_Http.Post(path.c_str(), h, body.is_null() ? std::string() : body.dump(), "application/json");
}

httplib::Result TestClient::Get(const std::string& path, const httplib::Headers& headers) {
    return m_Http.Get(path.c_str(), headers);
}

Json TestClient::Body(const httplib::Result& r) {
    if (!r) return Json();
    // With exceptions turned off, malformed text yields a discarded value, which is not an object,
    // so ErrorOf gives -1 for it.
    return Json::parse(r->body, nullptr, false);
}

TestAccount TestClient::SignUp() {
    Json j = Body(PostJson("/auth/anonymous", nullptr));
    EXPECT_TRUE(j.is_object() && j.contains("uid")) << j.dump();
    if (!j.is_object() || !j.contains("uid")) return {};
    return TestAccount{j["uid"], j["idToken"], j["refreshToken"]};
}

Json TestClient::GetAll(const TestAccount& a) {
    return Body(PostForm("/game/reqGetAll", {{"UUID", a.uid}, {"COUNTRY", "Korean"}, {"LOCAL_DT", "1700000000000"}}, a.idToken));
}

Json TestClient::Update(const TestAccount& a, int64_t dt, const Json& packet) { return Update(a, dt, packet.dump()); }

// Takes the packet as raw text, so a test can also send something that is not valid JSON.
Json TestClient::Update(const TestAccount& a, int64_t dt, const std::string& packetText) {
    return Body(PostForm("/game/reqUpdateUserData", {{"UUID", a.uid}, {"DT", std::to_string(dt)}, {"PACKET", packetText}},
                         a.idToken));
}

int64_t TestClock::Now() const {
    using namespace std::chrono;
    // The offset is added to the running system time, so the clock keeps moving after a test
    // shifts it.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + offsetMs.load();
}

int ErrorOf(const Json& answer) {
    if (!answer.is_object()) return -1;
    auto it = answer.find("ERROR");
    // An "ERROR" that is not an integer also counts as 0.
    return it == answer.end() || !it->is_number_integer() ? 0 : it->get<int>();
}
