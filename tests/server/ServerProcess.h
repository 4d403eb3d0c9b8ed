#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// nightmark-server as a child process on a free loopback port, so it can be signalled or
// killed without warning. Killed when destroyed.
class ServerProcess {
public:
    ServerProcess(const std::string& db, const std::filesystem::path& dataDir, std::vector<std::string> extraArgs = {});
    ~ServerProcess();
    int Port() const { return m_Port; }
    // Sends `signal` and waits for the exit; the exit status as waitpid gives it.
    int Kill(int signal);

private:
    pid_t m_Pid = -1;
    int m_Port = 0;
};
