// The account service under attack: refresh tokens presented twice at once, early revocation,
// links, the analytics sink's guard, and what the server checks before it serves.
#include "Admin.h"
#include "AnalyticsSink.h"
#include "AuthService.h"
#include "PostgresConnection.h"
#include "ServerFixture.h"
#include "SqliteConnection.h"
#include "Storage.h"

#include <sys/stat.h>

#include <fstream>
#include <latch>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {
int Status(const httplib::Result& r) { return r ? r->status : -1; }

unsigned Mode(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

// Stores a schema version straight in the database, as another server would have.
bool SetSchemaVersionForTest(const std::string& url, const std::string& version) {
    std::string error;
    std::unique_ptr<SqlConnection> c;
    if (url.rfind("sqlite:", 0) == 0) c = SqliteConnection::Open(url.substr(7), false, error);
    else c = PostgresConnection::Open(url, error);
    return c && c->Exec("UPDATE nm_meta SET value = $1 WHERE key = 'schema_version'", {version});
}

int RunAdmin(const std::string& db, std::vector<std::string> args, std::string* output = nullptr) {
    args.insert(args.begin(), {"--db", db});
    std::ostringstream out, err;
    int rc = Admin::Run(args, out, err);
    if (output) *output = out.str() + err.str();
    return rc;
}

// The account service straight on a database of the backend, with a clock the test moves.
class RefreshRaceTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        m_Db = std::make_unique<TestDatabase>(GetParam(), m_Dir.Path());
        if (m_Db->Url().empty()) GTEST_SKIP() << "NIGHTMARK_TEST_PG is not set: PostgreSQL case skipped";
        std::string error;
        m_Storage = Storage::Open(m_Db->Url(), error, 3);
        ASSERT_TRUE(m_Storage) << error;
    }
    std::unique_ptr<AuthService> Service(int64_t graceSeconds) {
        return std::make_unique<AuthService>(*m_Storage, TokenSigner(std::string(48, 's')), std::make_shared<StandInVerifier>(),
                                             [this] { return m_Clock.Now(); }, AuthService::Lifetimes{3600, 86400, graceSeconds});
    }
    static Json Body(const std::string& token) { return Json{{"refreshToken", token}}; }
    // Both parties present their token at the same moment; their answers.
    static std::pair<AuthService::Reply, AuthService::Reply> AtOnce(AuthService& auth, const std::string& a, const std::string& b) {
        std::latch start(2);
        AuthService::Reply ra, rb;
        std::thread ta([&] {
            start.arrive_and_wait();
            ra = auth.Refresh(Body(a).dump());
        });
        std::thread tb([&] {
            start.arrive_and_wait();
            rb = auth.Refresh(Body(b).dump());
        });
        ta.join();
        tb.join();
        return {ra, rb};
    }
    // How many of the new refresh tokens in the answers still refresh.
    static int Working(AuthService& auth, const std::vector<AuthService::Reply>& replies) {
        int working = 0;
        for (const auto& r : replies)
            if (r.status == 200 && auth.Refresh(Body(r.body["refreshToken"]).dump()).status == 200) ++working;
        return working;
    }

    TempDir m_Dir;
    TestClock m_Clock;
    std::unique_ptr<TestDatabase> m_Db;
    std::unique_ptr<Storage> m_Storage;
};
}  // namespace

// A thief and the device with the same refresh token: whoever wins, the family ends and the
// winner's new token with it (no grace here, so every second use is a reuse).
TEST_P(RefreshRaceTest, TheSameTokenPresentedTwiceAtOnceLeavesNoWorkingToken) {
    auto auth = Service(0);
    int leaks = 0, winners = 0;
    for (int race = 0; race < 60; ++race) {
        AuthService::Reply signUp = auth->Anonymous();
        ASSERT_EQ(signUp.status, 200);
        const std::string token = signUp.body["refreshToken"];
        auto [a, b] = AtOnce(*auth, token, token);
        winners += (a.status == 200) + (b.status == 200);
        EXPECT_TRUE(a.status == 401 || b.status == 401) << a.status << " " << b.status;
        leaks += Working(*auth, {a, b});
    }
    EXPECT_EQ(leaks, 0);
    EXPECT_EQ(winners, 60) << "exactly one party's refresh is answered each time";
}

// Past the grace window, the thief's spent token and the device's current one at once.
TEST_P(RefreshRaceTest, ASpentTokenRacingTheCurrentOneEndsTheFamily) {
    auto auth = Service(300);
    int leaks = 0;
    for (int race = 0; race < 60; ++race) {
        AuthService::Reply signUp = auth->Anonymous();
        const std::string spent = signUp.body["refreshToken"];
        AuthService::Reply next = auth->Refresh(Body(spent).dump());
        ASSERT_EQ(next.status, 200);
        m_Clock.offsetMs += 301 * 1000;
        auto [thief, device] = AtOnce(*auth, spent, next.body["refreshToken"]);
        EXPECT_EQ(thief.status, 401);
        leaks += Working(*auth, {device});
    }
    EXPECT_EQ(leaks, 0);
}

// Within the grace window a second presentation is taken once: then one party holds the
// family, and the other's token is dead.
TEST_P(RefreshRaceTest, WithinTheGraceWindowOnlyOneOfTwoAnswersKeepsWorking) {
    auto auth = Service(300);
    for (int race = 0; race < 30; ++race) {
        const std::string token = auth->Anonymous().body["refreshToken"];
        auto [a, b] = AtOnce(*auth, token, token);
        ASSERT_EQ(a.status, 200);
        ASSERT_EQ(b.status, 200);
        EXPECT_LE(Working(*auth, {a, b}), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RefreshRaceTest, ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendParamName);

TEST_P(ServerTest, AdminRevokeEndsTheAccountsTokensBeforeTheyExpire) {
    auto provider = [&] { return TestClient::Body(m_Client->PostJson("/auth/provider", Json{{"provider", "google"}, {"credential", "g-7"}})); };
    Json first = provider();
    TestAccount a{first["uid"], first["idToken"], first["refreshToken"]};
    TestAccount bystander = m_Client->SignUp();
    ASSERT_EQ(ErrorOf(m_Client->GetAll(a)), 0);
    std::string said;
    ASSERT_EQ(RunAdmin(DbUrl(), {"revoke", a.uid}, &said), 0) << said;
    EXPECT_NE(said.find(a.uid), std::string::npos);
    EXPECT_EQ(Status(m_Client->PostForm("/game/reqGetAll", {{"UUID", a.uid}}, a.idToken)), 401);
    EXPECT_EQ(Status(m_Client->Get("/auth/me", {{"Authorization", "Bearer " + a.idToken}})), 401);
    EXPECT_EQ(Status(m_Client->PostJson("/auth/refresh", Json{{"refreshToken", a.refreshToken}})), 401);
    EXPECT_EQ(ErrorOf(m_Client->GetAll(bystander)), 0) << "other accounts are untouched";
    // Signing in again gives tokens of the new generation, which work.
    Json again = provider();
    EXPECT_EQ(again["uid"], a.uid);
    TestAccount back{again["uid"], again["idToken"], again["refreshToken"]};
    EXPECT_EQ(ErrorOf(m_Client->GetAll(back)), 0);
    EXPECT_EQ(Status(m_Client->PostJson("/auth/refresh", Json{{"refreshToken", back.refreshToken}})), 200);
    EXPECT_NE(RunAdmin(DbUrl(), {"revoke"}), 0);
}

TEST_P(ServerTest, LinkingEndsTheGuestsOldRefreshFamily) {
    TestAccount guest = m_Client->SignUp();
    auto linked = m_Client->PostJson("/auth/link", Json{{"provider", "twitter"}, {"credential", "t-1"}}, guest.idToken);
    ASSERT_EQ(Status(linked), 200);
    Json pair = TestClient::Body(linked);
    EXPECT_EQ(pair["uid"], guest.uid);
    EXPECT_EQ(pair["providers"], Json::array({"twitter"}));
    EXPECT_EQ(Status(m_Client->PostJson("/auth/refresh", Json{{"refreshToken", guest.refreshToken}})), 401);
    EXPECT_EQ(Status(m_Client->PostJson("/auth/refresh", Json{{"refreshToken", pair["refreshToken"]}})), 200);
}

TEST_P(ServerTest, AnalyticsEventsNeedASignedInAccountAndAreBounded) {
    const Json event{{"name", "StoryStart"}, {"params", {{"dir", 1}}}};
    EXPECT_EQ(Status(m_Client->PostJson("/analytics/event", event)), 401);
    EXPECT_EQ(Status(m_Client->PostJson("/analytics/event", event, "not-a-token")), 401);
    TestAccount a = m_Client->SignUp();
    EXPECT_EQ(Status(m_Client->PostJson("/analytics/event", event, a.idToken)), 200);
    Json big{{"name", "Big"}, {"params", {{"text", std::string(AnalyticsSink::kMAX_EVENT, 'x')}}}};
    EXPECT_EQ(Status(m_Client->PostJson("/analytics/event", big, a.idToken)), 413);
    EXPECT_EQ(Status(m_Client->PostJson("/analytics/event", Json{{"params", {}}}, a.idToken)), 400);
    // The rate per account: a burst, then refusals; another account is not held back.
    int accepted = 1, refused = 0;
    for (int i = 0; i < 70; ++i) {
        int s = Status(m_Client->PostJson("/analytics/event", event, a.idToken));
        accepted += s == 200;
        refused += s == 429;
    }
    EXPECT_LE(accepted, 62);
    EXPECT_GE(refused, 8);
    TestAccount b = m_Client->SignUp();
    EXPECT_EQ(Status(m_Client->PostJson("/analytics/event", event, b.idToken)), 200);
    std::ifstream in(DataDir() / "analytics.jsonl");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    Json first = Json::parse(line, nullptr, false);
    EXPECT_EQ(first["uid"], a.uid);
    EXPECT_EQ(Mode(DataDir() / "analytics.jsonl"), 0600u);
}

TEST(AnalyticsSink, TheFileIsRotatedAndOnlyTheNewestFilesAreKept) {
    TempDir dir;
    const fs::path file = dir.Path() / "events.jsonl";
    AnalyticsSink::Limits limits;
    limits.fileBytes = 300;
    limits.keptFiles = 2;
    AnalyticsSink sink(file, [](const std::string& a) { return a.empty() ? std::nullopt : std::optional<std::string>(a); }, limits);
    for (int i = 0; i < 12; ++i) {
        auto r = sink.Receive("uid-" + std::to_string(i), Json{{"name", "E" + std::to_string(i)}}.dump(), 1000 + i);
        ASSERT_EQ(r.status, 200) << r.body.dump();
    }
    EXPECT_TRUE(fs::exists(file.string() + ".1"));
    EXPECT_TRUE(fs::exists(file.string() + ".2"));
    EXPECT_FALSE(fs::exists(file.string() + ".3"));
    for (const auto& f : {file, fs::path(file.string() + ".1")}) {
        EXPECT_LE(fs::file_size(f), 300u);
        EXPECT_EQ(Mode(f), 0600u);
    }
    // The newest event is in the current file.
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("\"E11\""), std::string::npos);
}

TEST(GameServerStart, TheDataFolderAndTheDatabaseFilesAreOwnerOnly) {
    TempDir dir;
    const fs::path data = dir.Path() / "data";
    // Left open by an older server: set back at start.
    fs::create_directories(data);
    fs::permissions(data, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
    { std::ofstream(data / "nightmark.db"); }
    fs::permissions(data / "nightmark.db", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    GameServerOptions o;
    o.dataDir = data.string();
    GameServer server(o);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    TestClient client(server.Port());
    TestAccount a = client.SignUp();
    EXPECT_EQ(ErrorOf(client.GetAll(a)), 0);
    server.Stop();
    EXPECT_EQ(Mode(data), 0700u);
    for (const char* name : {"nightmark.db", "nightmark.db-wal", "auth-secret"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(data / name));
        EXPECT_EQ(Mode(data / name), 0600u);
    }
    // A fresh data folder is made owner-only.
    GameServerOptions fresh;
    fresh.dataDir = (dir.Path() / "new" / "data").string();
    GameServer second(fresh);
    ASSERT_TRUE(second.Start(&error)) << error;
    second.Stop();
    EXPECT_EQ(Mode(fresh.dataDir), 0700u);
    EXPECT_EQ(Mode(fs::path(fresh.dataDir) / "nightmark.db"), 0600u);
}

// A database the server cannot serve stops it at start with the reason, instead of 503s later.
TEST(GameServerStart, ADamagedSqliteFileIsRefusedWithItsReason) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& db)> damage;
        const char* reason;
    };
    const Case cases[] = {
        {"not a database", [](const fs::path& db) { std::ofstream(db, std::ios::trunc) << std::string(8192, 'x'); }, "not a database"},
        {"a page overwritten", [](const fs::path& db) {
             std::fstream f(db, std::ios::in | std::ios::out | std::ios::binary);
             // Past the first page (the header and the schema): the tables' pages.
             f.seekp(4096);
             std::string junk(3 * 4096, '\x5a');
             f.write(junk.data(), junk.size());
         }, "damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        GameServerOptions o;
        o.dataDir = (dir.Path() / "data").string();
        {
            GameServer server(o);
            std::string error;
            ASSERT_TRUE(server.Start(&error)) << error;
            TestClient client(server.Port());
            for (int i = 0; i < 40; ++i) client.GetAll(client.SignUp());
            server.Stop();
        }
        // Everything in the main file, so the damage is where the database reads.
        std::string error;
        {
            auto storage = Storage::Open("sqlite:" + o.dataDir + "/nightmark.db", error, 1);
            ASSERT_TRUE(storage) << error;
        }
        fs::remove(fs::path(o.dataDir) / "nightmark.db-wal");
        fs::remove(fs::path(o.dataDir) / "nightmark.db-shm");
        c.damage(fs::path(o.dataDir) / "nightmark.db");
        GameServer server(o);
        error.clear();
        EXPECT_FALSE(server.Start(&error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST_P(ServerTest, ADatabaseFromANewerServerIsRefusedAtStart) {
    m_Client.reset();
    m_Server->Stop();
    m_Server.reset();
    {
        std::string error;
        auto storage = Storage::Open(DbUrl(), error, 1);
        ASSERT_TRUE(storage) << error;
    }
    // Written as a newer server would; the admin command refuses it the same way.
    ASSERT_TRUE(SetSchemaVersionForTest(DbUrl(), "99"));
    GameServer server(Options());
    std::string error;
    EXPECT_FALSE(server.Start(&error));
    EXPECT_NE(error.find("schema version 99"), std::string::npos) << error;
    std::string said;
    EXPECT_NE(RunAdmin(DbUrl(), {"show-server"}, &said), 0);
    EXPECT_NE(said.find("schema version 99"), std::string::npos) << said;
}
