#pragma once
#ifdef NM_HAVE_SERVER
#include "GameServer.h"

#include <httplib.h>
#include "platform/PlatformPump.h"
#include "platform/PlatformServices.h"
#include "support/GameFixture.h"

#include <filesystem>
#include <memory>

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
    // The keys the stand-in store and ad networks share with the test's server.
    static constexpr const char* kSTORE_KEY = "test-store-key";
    static constexpr const char* kCALLBACK_KEY = "test-callback-key";
    // The sample story's tables, which the screens' tests play, unless the test names others.
    static std::string SampleTablesDir() {
        return (std::filesystem::path(NM_TEST_RESOURCES).parent_path().parent_path() / "gamedata" / "Scripts").string();
    }
    void StartServer(GameServerOptions options) {
        if (server) server->Stop();
        options.dataDir = m_sDataDir + "/server";
        if (options.contentRoot.empty() && options.economyTables.empty()) options.economyTables = SampleTablesDir();
        if (options.storeKey.empty()) options.storeKey = kSTORE_KEY;
        if (options.callbackKey.empty()) options.callbackKey = kCALLBACK_KEY;
        options.threads = 4;
        server = std::make_unique<GameServer>(options);
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
        baseUrl = "http://127.0.0.1:" + std::to_string(server->Port());
        // Serving for certain: a stop before the listen loop has begun would never return.
        httplib::Client probe("127.0.0.1", server->Port());
        for (int i = 0; i < 500 && !probe.Post("/game/ping"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    template <class Pred>
    bool PumpUntil(Pred done, double seconds = 10) {
        return Until(done, seconds);
    }
    bool PumpIdle() {
        return PumpUntil([] { return PlatformPump::PendingCount() == 0; });
    }
    // A fresh client on the game's own resources, its preferences in the test's folder.
    void StartClient() {
        UseGameResources();
        Preferences::Open(m_sDataDir + "/prefs.json");
        ResetNetworkClient();
    }
    // Undoes StartClient and ConnectClient, before the server goes.
    void StopClient() {
        Engine::Get().Reset();
        PlatformServices::Reset();
        ResetNetworkClient();
    }
    // The client's stand-in platform services and its requests pointed at this server.
    void ConnectClient() {
        PlatformServices::Reset();
        PlatformServices::InstallStandIns({baseUrl, {}, {}, kSTORE_KEY, kCALLBACK_KEY});
        NetworkManager::Instance()->SetBaseURL(baseUrl + "/game");
    }

    std::unique_ptr<GameServer> server;
    std::string baseUrl;
};
#endif
