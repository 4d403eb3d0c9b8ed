#include "GameServer.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <chrono>

TEST(GameServer, StartsOnAFreePortAndStopsWithAClientStillConnected) {
    TempDir dir;
    GameServerOptions o;
    o.dataDir = (dir.Path() / "data").string();
    GameServer first(o), second(o);
    ASSERT_TRUE(first.Start());
    GameServerOptions o2 = o;
    o2.dataDir = (dir.Path() / "data2").string();
    GameServer other(o2);
    ASSERT_TRUE(other.Start());
    EXPECT_GT(first.Port(), 0);
    EXPECT_NE(first.Port(), other.Port());

    TestClient client(first.Port());  // keeps its connection open
    ASSERT_TRUE(client.PostForm("/game/reqGetServerData", {}));
    auto start = std::chrono::steady_clock::now();
    first.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(client.PostForm("/game/reqGetServerData", {}));
    first.Stop();  // a second stop is harmless

    GameServerOptions bad = o;
    bad.dbUrl = "mysql://nowhere";
    GameServer refused(bad);
    std::string error;
    EXPECT_FALSE(refused.Start(&error));
    EXPECT_NE(error.find("unknown database"), std::string::npos);
}
