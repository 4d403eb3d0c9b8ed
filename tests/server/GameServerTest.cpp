/*
 * Runs whole game servers inside the test process and talks to them over HTTP through test
 * clients. The first test covers the life cycle: starting on a free port, stopping without waiting
 * for a connected client, and refusing to start on an unknown database URL. The second sets tiny
 * HTTP limits in the options and sends requests that exceed them.
 */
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

TEST(GameServer, ItsHttpLimitsComeFromTheOptions) {
    TempDir dir;
    GameServerOptions o;
    o.dataDir = (dir.Path() / "data").string();
    o.http.maxHeaderBytes = 512;
    o.http.maxBodyBytes = 1024;
    GameServer server(o);
    ASSERT_TRUE(server.Start());
    TestClient client(server.Port());
    // The header value alone is 7 + 1024 = 1031 bytes against a limit of 512.
    auto longHeader = client.Get("/auth/me", {{"Authorization", "Bearer " + std::string(1024, 'a')}});
    ASSERT_TRUE(longHeader);
    EXPECT_EQ(longHeader->status, 431);
    auto longBody = client.PostJson("/auth/provider", Json{{"provider", "google"}, {"credential", std::string(2048, 'c')}});
    ASSERT_TRUE(longBody);
    EXPECT_EQ(longBody->status, 413);
    auto me = client.Get("/auth/me");  // on a fresh connection, served as usual
    ASSERT_TRUE(me);
    // With no token sent, 401 shows that the request got past the size limits to the sign-in
    // check.
    EXPECT_EQ(me->status, 401);
}
