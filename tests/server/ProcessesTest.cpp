// nightmark-server as separate processes: several on one PostgreSQL database, and stopping on
// SIGTERM.
#include "ServerProcess.h"
#include "ServerError.h"
#include "TestServer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <future>

TEST(ServerProcesses, ASignInOnAnotherProcessRefusesTheOldSessionWithError1000) {
    TempDir dir;
    TestDatabase db(Backend::Postgres, dir.Path());
    if (db.Url().empty()) GTEST_SKIP() << "NIGHTMARK_TEST_PG is not set";
    // One data folder: both processes sign with the same secret, as a deployment must.
    ServerProcess first(db.Url(), dir.Path() / "data"), second(db.Url(), dir.Path() / "data");
    ASSERT_GT(first.Port(), 0);
    ASSERT_GT(second.Port(), 0);
    TestClient one(first.Port()), two(second.Port());
    TestAccount a = one.SignUp();
    int64_t oldDt = one.GetAll(a)["DT"];
    ASSERT_EQ(ErrorOf(one.Update(a, oldDt, Json{{"ROUND", {{"PlayTime", 1}}}})), 0);

    int64_t newDt = two.GetAll(a)["DT"];  // the same player signs in on the other process
    ASSERT_NE(newDt, oldDt);
    EXPECT_EQ(ErrorOf(one.Update(a, oldDt, Json{{"ROUND", {{"PlayTime", 2}}}})), ServerError::kDUPLICATE_ACCESS);
    EXPECT_EQ(ErrorOf(two.Update(a, oldDt, Json{{"ROUND", {{"PlayTime", 3}}}})), ServerError::kDUPLICATE_ACCESS);
    EXPECT_EQ(ErrorOf(one.Update(a, newDt, Json{{"ROUND", {{"PlayTime", 4}}}})), 0);
    EXPECT_EQ(two.GetAll(a)["ROUND"]["PlayTime"], 4);
}

TEST(ServerProcesses, SigtermAnswersTheRequestInProgressAndExits) {
    TempDir dir;
    TestDatabase db(Backend::Sqlite, dir.Path());
    ServerProcess server(db.Url(), dir.Path() / "data");
    ASSERT_GT(server.Port(), 0);
    TestClient idle(server.Port()), busy(server.Port());
    TestAccount a = busy.SignUp();
    ASSERT_TRUE(idle.PostForm("/game/reqGetServerData", {}));  // leaves a keep-alive connection open
    int64_t dt = busy.GetAll(a)["DT"];
    // Updates keep coming while the signal arrives: each either gets its whole answer or no
    // connection at all, and every acknowledged one is kept.
    auto updates = std::async(std::launch::async, [&] {
        int acknowledged = 0;
        for (int i = 1; i <= 20000; ++i) {
            auto r = busy.PostForm("/game/reqUpdateUserData",
                                   {{"UUID", a.uid}, {"DT", std::to_string(dt)}, {"PACKET", Json{{"ROUND", {{"PlayTime", i}}}}.dump()}}, a.idToken);
            if (!r) break;
            EXPECT_EQ(r->status, 200);
            EXPECT_EQ(ErrorOf(TestClient::Body(r)), 0) << r->body;
            acknowledged = i;
        }
        return acknowledged;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto start = std::chrono::steady_clock::now();
    int status = server.Kill(SIGTERM);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    int acknowledged = updates.get();
    EXPECT_GT(acknowledged, 0);
    EXPECT_LT(acknowledged, 20000) << "the server kept serving after SIGTERM";

    ServerProcess restarted(db.Url(), dir.Path() / "data");
    ASSERT_GT(restarted.Port(), 0);
    TestClient after(restarted.Port());
    EXPECT_EQ(after.GetAll(a)["ROUND"]["PlayTime"], acknowledged);
}
