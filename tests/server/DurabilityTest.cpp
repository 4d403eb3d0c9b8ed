#include "TestServer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

namespace {

// nightmark-server as a child process, so it can be killed without warning.
class ServerProcess {
public:
    ServerProcess(const std::string& db, const std::filesystem::path& dataDir) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> args = {NM_SERVER_BINARY, "--listen", "127.0.0.1:0", "--db", db, "--data-dir", dataDir.string(),
                                         "--db-connections", "3"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_Pid, NM_SERVER_BINARY, &actions, nullptr, argv.data(), environ) != 0) m_Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        FILE* out = fdopen(fds[0], "r");
        char line[256] = {};
        if (out && std::fgets(line, sizeof line, out)) {
            std::string text = line;
            auto colon = text.rfind(':');
            if (text.rfind("listening on", 0) == 0 && colon != std::string::npos) m_Port = std::atoi(text.c_str() + colon + 1);
        }
        if (out) std::fclose(out);
    }
    ~ServerProcess() { Kill(SIGKILL); }
    int Port() const { return m_Port; }
    void Kill(int signal) {
        if (m_Pid <= 0) return;
        kill(m_Pid, signal);
        int status = 0;
        waitpid(m_Pid, &status, 0);
        m_Pid = -1;
    }

private:
    pid_t m_Pid = -1;
    int m_Port = 0;
};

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
