/*
 * Starts the server binary with its standard output on a pipe and learns the port from the first
 * line it prints. The constructor blocks until that line or the end of the output arrives. Kill
 * both signals and reaps the child.
 */
#include "ServerProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern char** environ;

ServerProcess::ServerProcess(const std::string& db, const std::filesystem::path& dataDir, std::vector<std::string> extraArgs) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> args = {NM_SERVER_BINARY, "--listen", "127.0.0.1:0", "--db", db, "--data-dir", dataDir.string(),
                                     "--db-connections", "3"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    // These pointers refer to the strings in args, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&m_Pid, NM_SERVER_BINARY, &actions, nullptr, argv.data(), environ) != 0) m_Pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, a child that exits without printing ends the read below
    // instead of leaving it waiting.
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

ServerProcess::~ServerProcess() { Kill(SIGKILL); }

int ServerProcess::Kill(int signal) {
    // This also covers a second call and a failed spawn; kill with a pid of -1 would signal every
    // process it may reach.
    if (m_Pid <= 0) return -1;
    kill(m_Pid, signal);
    int status = 0;
    waitpid(m_Pid, &status, 0);
    m_Pid = -1;
    return status;
}
