#pragma once
#ifdef NM_HAVE_SERVER
#include "GameServer.h"

#include <httplib.h>
#include "platform/PlatformPump.h"
#include "support/GameFixture.h"

#include <chrono>
#include <memory>
#include <thread>

// GameFixture with a real game server on a loopback port, its data in the test's folder.
class GameServerFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        StartServer({});
    }
    void TearDown() override {
        GameFixture::TearDown();  // drops pending transfers before the server goes
        if (server) server->Stop();
        server.reset();
    }
    void StartServer(GameServerOptions options) {
        if (server) server->Stop();
        options.dataDir = m_sDataDir + "/server";
        options.threads = 4;
        server = std::make_unique<GameServer>(options);
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
        baseUrl = "http://127.0.0.1:" + std::to_string(server->Port());
        // Serving for certain: a stop before the listen loop has begun would never return.
        httplib::Client probe("127.0.0.1", server->Port());
        for (int i = 0; i < 500 && !probe.Post("/game/ping"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Ticks frames (with a little real time between them) until `done` holds or 10 s pass.
    template <class Pred>
    bool PumpUntil(Pred done, double seconds = 10) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool PumpIdle() {
        return PumpUntil([] { return PlatformPump::PendingCount() == 0; });
    }

    std::unique_ptr<GameServer> server;
    std::string baseUrl;
};
#endif
