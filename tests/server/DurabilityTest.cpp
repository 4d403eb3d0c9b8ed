#include "ServerProcess.h"
#include "TestServer.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace {

class DurabilityTest : public ::testing::TestWithParam<Backend> {};

}  // namespace

TEST_P(DurabilityTest, AcknowledgedUpdatesSurviveKill9) {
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

INSTANTIATE_TEST_SUITE_P(Backends, DurabilityTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return BackendName(info.param); });
