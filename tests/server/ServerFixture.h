#pragma once
#include "TestServer.h"

#include <gtest/gtest.h>

// A server per test on a fresh database of the backend under test.
class ServerTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    void TearDown() override;
    GameServerOptions Options();
    std::string DbUrl() const { return m_Db->Url(); }
    std::filesystem::path ContentRoot() const { return m_Dir.Path() / "content"; }
    std::filesystem::path DataDir() const { return m_Dir.Path() / "data"; }

    TempDir m_Dir;
    TestClock m_Clock;
    std::unique_ptr<TestDatabase> m_Db;
    std::unique_ptr<GameServer> m_Server;
    std::unique_ptr<TestClient> m_Client;
};

std::string BackendParamName(const ::testing::TestParamInfo<Backend>& info);
