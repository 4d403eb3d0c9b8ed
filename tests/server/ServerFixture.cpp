/*
 * Gives each parameterised test its own database, running server and HTTP client, plus helpers
 * that put rewards and video reports into an account. SetUp builds these in dependency order and
 * TearDown undoes them in reverse. SendMail runs the admin command against the database URL the
 * server uses, and Grant claims that mail through the game's own update request.
 */
#include "ServerFixture.h"

#include "Admin.h"
#include "RewardCallbacks.h"
#include "SignedMessage.h"

#include <sstream>

#include <fstream>

void ServerTest::SetUp() {
    m_Db = std::make_unique<TestDatabase>(GetParam(), m_Dir.Path());
    // The skip returns from SetUp with m_Server and m_Client still null, and GoogleTest runs
    // TearDown all the same, hence the null check there.
    if (m_Db->Url().empty()) GTEST_SKIP() << "NIGHTMARK_TEST_PG is not set: PostgreSQL case skipped";
    std::filesystem::create_directories(ContentRoot() / "AOS" / "3");
    m_Server = std::make_unique<GameServer>(Options());
    std::string error;
    ASSERT_TRUE(m_Server->Start(&error)) << error;
    m_Client = std::make_unique<TestClient>(m_Server->Port());
}

void ServerTest::TearDown() {
    // The client goes first, so its keep-alive connection is closed before the server stops.
    m_Client.reset();
    if (m_Server) m_Server->Stop();
    m_Server.reset();
}

GameServerOptions ServerTest::Options() {
    GameServerOptions o;
    o.dbUrl = m_Db->Url();
    o.dataDir = DataDir().string();
    o.contentRoot = ContentRoot().string();
    o.economyTables = NM_SAMPLE_TABLES;  // the content root here holds no built version
    o.storeKey = kSTORE_KEY;
    o.callbackKey = kCALLBACK_KEY;
    o.threads = 16;
    o.dbConnections = 3;  // tests run side by side on one PostgreSQL server
    // The lambda reads m_Clock through this fixture, so the server must be gone before the
    // fixture's members are; TearDown sees to that. Tests move the server's time by changing
    // m_Clock.offsetMs.
    o.clock = [this] { return m_Clock.Now(); };
    return o;
}

std::string BackendParamName(const ::testing::TestParamInfo<Backend>& info) { return BackendName(info.param); }

std::string ServerTest::SendMail(const TestAccount& a, const std::vector<std::pair<int, int>>& rewards) {
    std::vector<std::string> args = {"--db", DbUrl(), "send-mail", "--to", a.uid, "--title", "gift"};
    for (auto [code, qty] : rewards) {
        args.push_back("--reward");
        args.push_back(std::to_string(code) + ":" + std::to_string(qty));
    }
    std::ostringstream out, err;
    EXPECT_EQ(Admin::Run(args, out, err), 0) << err.str();
    std::string id = out.str();
    while (!id.empty() && id.back() == '\n') id.pop_back();
    return id;
}

std::string ServerTest::Grant(const TestAccount& a, const std::vector<std::pair<int, int>>& rewards) {
    std::string id = SendMail(a, rewards);
    Json record = m_Client->GetAll(a);
    Json packet = {{"MAIL", {{id, {{"OPEN_DT", 1}, {"OBTAIN_DT", 1}}}}}, {"ITEM", Json::object()}};
    for (auto [code, qty] : rewards) {
        const std::string key = std::to_string(code);
        // The packet carries new totals, not increments. A code listed twice must build on the
        // total already in the packet: with 5 held, rewards of 2 and 3 of one code give 7, then
        // 10.
        int64_t have = packet["ITEM"].contains(key) ? packet["ITEM"][key].get<int64_t>() : record["ITEM"].value(key, int64_t{0});
        packet["ITEM"][key] = have + qty;
    }
    Json answer = m_Client->Update(a, record["DT"], packet);
    EXPECT_EQ(ErrorOf(answer), 0) << answer.dump();
    return id;
}

void ServerTest::ReportVideo(const TestAccount& a) {
    // Counting across the whole process gives each report a transaction id of its own: "video-1",
    // "video-2" and so on.
    static int transactions = 0;
    const std::string transaction = "video-" + std::to_string(++transactions);
    Json body = {{"network", "offerwall"}, {"uid", a.uid}, {"transaction", transaction}, {"placement", "Investigation"}};
    // The signed text takes the same network, uid, transaction and placement as the body, so a
    // change to one must be made in both.
    body["signature"] = SignedMessage::Sign(kCALLBACK_KEY, RewardCallbacks::SignedVideoText("offerwall", a.uid, transaction, "Investigation"));
    auto r = m_Client->PostJson("/callback/video", body);
    ASSERT_TRUE(r && r->status == 200) << (r ? r->body : std::string("no answer"));
}
