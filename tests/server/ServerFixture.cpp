#include "ServerFixture.h"

#include <fstream>

void ServerTest::SetUp() {
    m_Db = std::make_unique<TestDatabase>(GetParam(), m_Dir.Path());
    if (m_Db->Url().empty()) GTEST_SKIP() << "NIGHTMARK_TEST_PG is not set: PostgreSQL case skipped";
    std::filesystem::create_directories(ContentRoot() / "AOS" / "3");
    m_Server = std::make_unique<GameServer>(Options());
    std::string error;
    ASSERT_TRUE(m_Server->Start(&error)) << error;
    m_Client = std::make_unique<TestClient>(m_Server->Port());
}

void ServerTest::TearDown() {
    m_Client.reset();
    if (m_Server) m_Server->Stop();
    m_Server.reset();
}

GameServerOptions ServerTest::Options() {
    GameServerOptions o;
    o.dbUrl = m_Db->Url();
    o.dataDir = DataDir().string();
    o.contentRoot = ContentRoot().string();
    o.threads = 16;
    o.dbConnections = 3;  // tests run side by side on one PostgreSQL server
    o.clock = [this] { return m_Clock.Now(); };
    return o;
}

std::string BackendParamName(const ::testing::TestParamInfo<Backend>& info) { return BackendName(info.param); }
