#pragma once
#ifdef NM_HAVE_SERVER
#include "GameServer.h"

#include <httplib.h>
#include "platform/PlatformPump.h"
#include "platform/PlatformServices.h"
#include "support/AdminCommand.h"
#include "support/GameFixture.h"
#include "engine/FileUtil.h"
#include "data/DataManager.h"
#include "net/FirebaseManager.h"
#include "net/NetworkManager.h"

#include <filesystem>
#include <map>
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
    // The sample story's tables (its scripts compiled by the build), which the screens' tests
    // play, unless the test names others.
    static std::string SampleTablesDir() {
        return (std::filesystem::path(NM_COMPILED_GAMEDATA) / "Scripts").string();
    }
    void StartServer(GameServerOptions options) {
        if (server) server->Stop();
        options.dataDir = m_sDataDir + "/server";
        if (options.contentRoot.empty() && options.economyTables.empty()) {
            // A copy, so that a test can put its own tables in place (ServeTable).
            options.economyTables = m_sDataDir + "/tables";
            std::filesystem::create_directories(options.economyTables);
            for (const auto& e : std::filesystem::directory_iterator(SampleTablesDir()))
                if (e.is_regular_file())
                    std::filesystem::copy_file(e.path(), std::filesystem::path(options.economyTables) / e.path().filename(),
                                               std::filesystem::copy_options::overwrite_existing);
        }
        m_sTables = options.economyTables;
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
        PlatformServices::InstallStandIns({baseUrl, {}, {}, kSTORE_KEY, kCALLBACK_KEY, {}});
        NetworkManager::Instance()->SetBaseURL(baseUrl + "/game");
    }

    // Gives the signed-in player counts the honest way: an operator's mail, reloaded and claimed.
    void GrantByMail(const std::map<int, int>& items) {
        const std::string uid = FirebaseManager::Instance()->GetUUID();
        ASSERT_FALSE(uid.empty()) << "sign in first";
        std::vector<std::string> args{"send-mail", "--to", uid, "--title", "grant"};
        for (auto [code, qty] : items) {
            args.push_back("--reward");
            args.push_back(std::to_string(code) + ":" + std::to_string(qty));
        }
        std::string out;
        ASSERT_EQ(RunAdmin(m_sDataDir + "/server", args, &out), 0);
        const int64_t id = std::stoll(out);
        NetworkManager::Instance()->ReloadUserData();
        auto mail = [id]() -> const MAIL_DATA* {
            for (const auto& m : DataManager::Instance()->UserData().MAIL)
                if (m.MAIL_ID == id) return &m;
            return nullptr;
        };
        ASSERT_TRUE(PumpUntil([&] { return mail() != nullptr; }));
        bool claimed = false;
        NetworkManager::Instance()->ReqObtainMail({*mail()}, items, [&] { claimed = true; });
        ASSERT_TRUE(PumpUntil([&] { return claimed; }));
    }

    // The server judges counts by `json` as table `name` from now on, as the client reads it.
    void ServeTable(const std::string& name, const std::string& json) {
        ASSERT_FALSE(m_sTables.empty()) << "the server reads its tables from a content version";
        ASSERT_TRUE(FileUtil::WriteAtomic(m_sTables + "/" + name + ".json", json));
        server->ReloadContentTables();
    }

    std::unique_ptr<GameServer> server;
    std::string baseUrl;
    std::string m_sTables;
};
#endif
