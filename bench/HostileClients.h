#pragma once
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

// Attackers held against a server while honest clients are measured: slowloris connections
// that send one more header line every two seconds and never finish, and idle connections
// that send nothing. Whichever the server closes is opened again at once.
class HostileClients {
public:
    HostileClients(int port, int slowloris, int idle);
    ~HostileClients();
    // Returns once every connection has been opened (or failed to).
    void Start();
    void Stop();
    size_t Open() const { return m_Open; }
    size_t Reopened() const { return m_Reopened; }

private:
    struct Socket {
        int fd = -1;
        bool slow = false;
        long nextLineMs = 0;
    };
    int Connect(bool slow);
    void Run();

    int m_Port;
    std::vector<Socket> m_Sockets;
    std::atomic<bool> m_Running{false};
    std::atomic<size_t> m_Open{0}, m_Reopened{0};
    std::thread m_Thread;
};
