/*
 * Keeps a set number of loopback connections open against one port and replaces those that end.
 * The constructor only lists the connections; Start opens them on the caller's thread and then
 * launches the thread that polls them, feeds the slow ones and reconnects. From then until Stop
 * has joined that thread, the list belongs to it, and the caller reads only the atomic counters.
 */
#include "HostileClients.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace {
constexpr long kLINE_EVERY_MS = 2000;

long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that would
// end the process. A partial send counts as failure.
bool SendAll(int fd, const std::string& text) { return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size()); }
}  // namespace

HostileClients::HostileClients(int port, int slowloris, int idle) : m_Port(port) {
    for (int i = 0; i < slowloris; ++i) m_Sockets.push_back({-1, true, 0});
    for (int i = 0; i < idle; ++i) m_Sockets.push_back({-1, false, 0});
}

HostileClients::~HostileClients() { Stop(); }

// The slow kind sends a request head without its closing blank line, so the request stays
// incomplete.
int HostileClients::Connect(bool slow) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(m_Port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        (slow && !SendAll(fd, "POST /game/ping HTTP/1.1\r\nHost: 127.0.0.1\r\n"))) {
        close(fd);
        return -1;
    }
    return fd;
}

void HostileClients::Start() {
    long now = NowMs();
    for (size_t i = 0; i < m_Sockets.size(); ++i) {
        auto& s = m_Sockets[i];
        s.fd = Connect(s.slow);
        // Offsets run from 0 to 1990 ms; entry 250 gets 500.
        s.nextLineMs = now + static_cast<long>(i % 200) * 10;  // spread the lines over the period
        if (s.fd >= 0) m_Open++;
    }
    m_Running = true;
    m_Thread = std::thread([this] { Run(); });
}

void HostileClients::Run() {
    std::vector<pollfd> polls(m_Sockets.size());
    while (m_Running) {
        // poll skips negative descriptors, so failed entries can stay in the array.
        for (size_t i = 0; i < m_Sockets.size(); ++i) polls[i] = {m_Sockets[i].fd, POLLIN, 0};
        // The 50 ms limit also bounds how long Stop waits on a quiet pass.
        poll(polls.data(), polls.size(), 50);
        long now = NowMs();
        for (size_t i = 0; i < m_Sockets.size() && m_Running; ++i) {
            auto& s = m_Sockets[i];
            bool closed = s.fd < 0;
            if (!closed && (polls[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                char buffer[4096];
                closed = ::recv(s.fd, buffer, sizeof buffer, MSG_DONTWAIT) <= 0;  // any answer is dropped
            }
            if (!closed && s.slow && now >= s.nextLineMs) {
                closed = !SendAll(s.fd, "X-Slow-" + std::to_string(now) + ": 1\r\n");
                s.nextLineMs = now + kLINE_EVERY_MS;
            }
            if (closed) {
                if (s.fd >= 0) {
                    close(s.fd);
                    m_Open--;
                }
                // An entry that could not connect is tried again on each pass.
                s.fd = Connect(s.slow);
                if (s.fd >= 0) {
                    m_Open++;
                    m_Reopened++;
                }
            }
        }
    }
}

void HostileClients::Stop() {
    m_Running = false;
    // Join first: the thread still uses the descriptors closed below.
    if (m_Thread.joinable()) m_Thread.join();
    for (auto& s : m_Sockets)
        if (s.fd >= 0) {
            close(s.fd);
            s.fd = -1;
        }
    m_Open = 0;
}
