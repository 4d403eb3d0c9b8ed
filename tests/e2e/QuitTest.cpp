#ifdef NM_HAVE_SERVER
// The game closed by SIGTERM in the middle of a story (SDL turns it into the quit a closed
// window gives): a real `nightmark --headless` process with its embedded server, on this
// player's data. The place is saved before the embedded server stops, and the next start
// resumes there.
#include "e2e/ClientFixture.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {
using QuitTest = ClientFixture;
namespace fs = std::filesystem;

// Copies the client's files (everything but a server folder) from one data folder into another.
void CopyClientFiles(const std::string& from, const std::string& to) {
    for (const auto& entry : fs::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        if (name == "server" || name == "client" || name == "shots") continue;
        fs::copy(entry.path(), fs::path(to) / name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
}

// Waits up to `seconds` for the child to end; its wait status, or nullopt while it runs on.
std::optional<int> WaitFor(pid_t pid, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        if (std::chrono::steady_clock::now() > end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
}  // namespace

TEST_F(QuitTest, SigtermInTheMiddleOfAStorySavesThePlaceForTheNextStart) {
    const std::string binary = Application::GeneratedResourcePath() + "/../nightmark";
    if (!FileUtil::Exists(binary)) GTEST_SKIP() << "the client is not built";
    FirstStartAsGuest();
    ScriptManager* sm = nullptr;
    ASSERT_TRUE(ReadUntil([&] {
        sm = ScriptManager::Instance();
        return sm->GetCurrentDirectionIndex() == 100 && sm->GetState() == ScriptManager::kSTATE::Talk && sm->GetCurrentIndex() >= 3;
    }, 120));
    const std::string uid = FirebaseManager::Instance()->GetUUID();
    StopClient();
    const int before = ServerRecordOf(m_sDataDir + "/server", uid)["FOLLOWING"]["SCRIPT_INDEX"].get<int>();
    ASSERT_GE(before, 3);

    // The same player's game as its own process, its embedded server on this server's data:
    // Play resumes the prologue, a few touches move it on, then it waits to be closed.
    CopyClientFiles(ClientDir(), m_sDataDir);
    const std::string script = m_sDataDir + "/quit.txt";
    std::ofstream(script) << "until-top UILobby 90\nwait 0.6\ntap UILobby/Root/BtnPlay\nuntil-top UIScriptOption 30\nframes 30\n"
                             "tap-at 0 -420\nframes 20\ntap-at 0 -420\nframes 20\ntap-at 0 -420\nframes 20\ntap-at 0 -420\nframes 20\n"
                             "screenshot playing\nwait 3600\n";
    const std::string log = m_sDataDir + "/quit.log", shot = m_sDataDir + "/shots/playing.png";
    std::vector<std::string> args = {binary, "--headless", "--data-dir", m_sDataDir, "--content-root", m_sContent,
                                      "--input-script", script, "--screenshot-dir", m_sDataDir + "/shots"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, binary.c_str(), &files, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&files);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::optional<int> early;
    while (!FileUtil::Exists(shot) && !(early = WaitFor(pid, 0)) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!early && !FileUtil::Exists(shot)) {
        kill(pid, SIGKILL);
        WaitFor(pid, 10);
    }
    ASSERT_TRUE(FileUtil::Exists(shot)) << FileUtil::ReadText(log).value_or("");
    ASSERT_FALSE(early) << FileUtil::ReadText(log).value_or("");

    ASSERT_EQ(kill(pid, SIGTERM), 0);
    std::optional<int> status = WaitFor(pid, 30);
    if (!status) {
        kill(pid, SIGKILL);
        WaitFor(pid, 10);
    }
    ASSERT_TRUE(status) << "SIGTERM did not end the game\n" << FileUtil::ReadText(log).value_or("");
    ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << "\n" << FileUtil::ReadText(log).value_or("");

    Json record = ServerRecordOf(m_sDataDir + "/server", uid);
    ASSERT_EQ(record["FOLLOWING"]["INDEX"], 100) << record.dump();
    const int saved = record["FOLLOWING"]["SCRIPT_INDEX"].get<int>();
    EXPECT_GT(saved, before) << "the place reached in the closed game is saved";

    // The next start (with the account as that game left it) resumes at that line.
    CopyClientFiles(m_sDataDir, ClientDir());
    StartClient();
    ASSERT_TRUE(Until([] { return TopName() == "UILobby"; }, 60)) << "top " << TopName();
    TapPath("UILobby/Root/BtnPlay");
    ASSERT_TRUE(Until([] { return ScriptManager::Instance()->GetState() == ScriptManager::kSTATE::Talk; }, 30)) << "top " << TopName();
    EXPECT_EQ(ScriptManager::Instance()->GetCurrentDirectionIndex(), 100);
    EXPECT_EQ(ScriptManager::Instance()->GetCurrentIndex(), saved);
}
#endif
