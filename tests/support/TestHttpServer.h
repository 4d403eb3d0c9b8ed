#pragma once
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

// A loopback HTTP server in a thread, for tests of the request layer.
class TestHttpServer {
public:
    httplib::Server server;

    void Start() {
        server.set_keep_alive_max_count(1);  // so stop() need not wait out idle connections
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TestHttpServer() {
        server.stop();
        if (thread.joinable()) thread.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    int port = 0;

private:
    std::thread thread;
};
