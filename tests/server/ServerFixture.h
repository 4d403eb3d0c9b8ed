#pragma once
#include "TestServer.h"

#include <gtest/gtest.h>

// A server per test on a fresh database of the backend under test.
class ServerTest : public ::testing::TestWithParam<Backend> {
protected:
    static constexpr const char* kSTORE_KEY = "test-store-key";
    static constexpr const char* kCALLBACK_KEY = "test-callback-key";
    void SetUp() override;
    void TearDown() override;
    GameServerOptions Options();
    std::string DbUrl() const { return m_Db->Url(); }
    std::filesystem::path ContentRoot() const { return m_Dir.Path() / "content"; }
    std::filesystem::path DataDir() const { return m_Dir.Path() / "data"; }
    // Gives the account counts the honest way: an operator's mail, claimed. Returns the mail id.
    std::string Grant(const TestAccount& a, const std::vector<std::pair<int, int>>& rewards);
    // The ad network's report of a rewarded video the account watched (an investigation step's).
    void ReportVideo(const TestAccount& a);
    // Sends the account an operator's mail; returns its id.
    std::string SendMail(const TestAccount& a, const std::vector<std::pair<int, int>>& rewards);

    TempDir m_Dir;
    TestClock m_Clock;
    std::unique_ptr<TestDatabase> m_Db;
    std::unique_ptr<GameServer> m_Server;
    std::unique_ptr<TestClient> m_Client;
};

std::string BackendParamName(const ::testing::TestParamInfo<Backend>& info);
