/*
 * Checks that updates the server has answered without an error survive the loss of the process. A
 * test starts a ServerProcess on a temporary database, sends updates through TestClient, kills the
 * process with SIGKILL so it gets no chance to flush or shut down, and starts a second one on the
 * same URL and data directory. It then reads the records back over the same client interface and
 * compares them with what was acknowledged. The two tests do this with one client and with eight
 * at once.
 */
#include "ServerProcess.h"
#include "TestServer.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class DurabilityTest : public ::testing::TestWithParam<Backend> {};

}  // namespace

TEST_P(DurabilityTest, AcknowledgedUpdatesSurviveKill9) {
    // Declared before the database and the servers, so it is destroyed after them and the
    // directory outlives its users.
    TempDir dir;
    TestDatabase db(GetParam(), dir.Path());
    if (db.Url().empty()) GTEST_SKIP() << "NIGHTMARK_TEST_PG is not set: PostgreSQL case skipped";
    TestAccount account;
    constexpr int kUPDATES = 40;
    {
        ServerProcess server(db.Url(), dir.Path() / "data");
        ASSERT_GT(server.Port(), 0);
        TestClient client(server.Port());
        account = client.SignUp();
        int64_t dt = client.GetAll(account)["DT"];
        for (int i = 1; i <= kUPDATES; ++i) {
            // Update i adds its own key to COMPLETE_STORY but overwrites MAIN_INDEX, so the map
            // size exposes a lost early update that the index alone would hide.
            Json answer = client.Update(account, dt, Json{{"ROUND", {{"COMPLETE_STORY", {{std::to_string(i), i}}}, {"MAIN_INDEX", i}}}});
            ASSERT_EQ(ErrorOf(answer), 0) << answer.dump();
        }
        server.Kill(SIGKILL);  // right after the last acknowledgement
    }
    ServerProcess restarted(db.Url(), dir.Path() / "data");
    ASSERT_GT(restarted.Port(), 0);
    TestClient client(restarted.Port());
    Json record = client.GetAll(account);  // the old token: the secret survived as well
    ASSERT_TRUE(record.is_object()) << record.dump();
    EXPECT_EQ(record["ROUND"]["COMPLETE_STORY"].size(), static_cast<size_t>(kUPDATES));
    EXPECT_EQ(record["ROUND"]["MAIN_INDEX"], kUPDATES);
}

// Killed while many clients update at once, so their writes share transactions: every update
// that was answered is there after the restart, and at most the one in flight beyond it.
TEST_P(DurabilityTest, AcknowledgedGroupCommitsSurviveKill9UnderLoad) {
    TempDir dir;
    TestDatabase db(GetParam(), dir.Path());
    if (db.Url().empty()) GTEST_SKIP() << "NIGHTMARK_TEST_PG is not set: PostgreSQL case skipped";
    constexpr int kCLIENTS = 8;
    std::vector<TestAccount> accounts(kCLIENTS);
    // Atomics cannot be moved, so the vector gets its full size here and is never grown.
    std::vector<std::atomic<int>> acknowledged(kCLIENTS);
    {
        ServerProcess server(db.Url(), dir.Path() / "data");
        ASSERT_GT(server.Port(), 0);
        std::vector<int64_t> dts(kCLIENTS);
        for (int c = 0; c < kCLIENTS; ++c) {
            TestClient client(server.Port());
            accounts[c] = client.SignUp();
            dts[c] = client.GetAll(accounts[c])["DT"];
        }
        std::atomic<int> total{0};
        std::vector<std::thread> clients;
        for (int c = 0; c < kCLIENTS; ++c) {
            clients.emplace_back([&, c] {
                TestClient client(server.Port());
                for (int i = 1; i <= 2000; ++i) {
                    Json answer = client.Update(accounts[c], dts[c],
                                                Json{{"ROUND", {{"COMPLETE_STORY", {{std::to_string(i), i}}}, {"MAIN_INDEX", i}}}});
                    if (ErrorOf(answer) != 0) return;  // the server is gone
                    acknowledged[c] = i;
                    ++total;
                }
            });
        }
        // Killed in the middle of the load, not after it.
        for (int wait = 0; wait < 1000 && total < 300; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        server.Kill(SIGKILL);
        // Joined before the assertion below: a fatal failure returns from the test, and destroying
        // a joinable thread would end the whole process.
        for (auto& t : clients) t.join();
        ASSERT_GE(total, 1);
    }
    ServerProcess restarted(db.Url(), dir.Path() / "data");
    ASSERT_GT(restarted.Port(), 0);
    TestClient client(restarted.Port());
    for (int c = 0; c < kCLIENTS; ++c) {
        Json record = client.GetAll(accounts[c]);
        ASSERT_TRUE(record.is_object()) << record.dump();
        const int acked = acknowledged[c];
        const int stored = record["ROUND"].is_object() ? record["ROUND"].value("MAIN_INDEX", 0) : 0;
        EXPECT_GE(stored, acked) << "client " << c;
        // A client waits for each answer before sending again, so with 37 acknowledged the record
        // may hold 37 or 38, never 39.
        EXPECT_LE(stored, acked + 1) << "client " << c;
        if (stored > 0) {
            // Keys 1 to stored must all be present, so no update is missing in the middle. With
            // nothing stored there may be no ROUND object to look into.
            EXPECT_EQ(record["ROUND"]["COMPLETE_STORY"].size(), static_cast<size_t>(stored)) << "client " << c;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, DurabilityTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return BackendName(info.param); });
