#pragma once
#include "core/EncryptManager.h"
#include "data/DataManager.h"
#include "core/PreferenceManager.h"
#include "core/UtilManager.h"
#include "core/YieldManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "net/DownloadManager.h"
#include "net/FirebaseManager.h"
#include "net/NetworkManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

// A fresh scene, fresh singletons, the test resources and an in-memory preference store.
class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        Engine::Get().UseManualClock(true);
        Engine::Get().SetScreenSize({720, 1280});
        Engine::Get().SetViewSize({720, 1280});
        Engine::Get().SetInputSource(nullptr);
        Preferences::Close();
        UtilManager::DestroyInstance();
        PreferenceManager::DestroyInstance();
        YieldManager::DestroyInstance();
        m_sDataDir = (std::filesystem::temp_directory_path() /
                      ("nm-test-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                         .string();
        std::filesystem::remove_all(m_sDataDir);
        Application::Configure(m_sDataDir, NM_TEST_RESOURCES, "");
        Resources::ClearCache();
        Random::Seed(1234);
    }
    void TearDown() override {
        Engine::Get().Reset();
        Engine::Get().SetInputSource(nullptr);
        Preferences::Close();
        std::filesystem::remove_all(m_sDataDir);
    }
    // The game's own resources instead of the test ones.
    void UseGameResources() {
        Application::Configure(m_sDataDir, NM_RESOURCE_DIR, "");
        Resources::ClearCache();
    }
    // Forgets the player's record, the network manager and the hooks set on it.
    static void ResetNetworkClient() {
        DataManager::DestroyInstance();
        NetworkManager::DestroyInstance();
        NetworkManager::GetHooks() = {};
    }
    // Runs the platform's start-up check through to delivery.
    void StartUp() {
        FirebaseManager::Instance()->CheckAndFixDependenciesAsync(nullptr);
        Frames(2);
    }
    // The server record, then a guest sign-in, as the title screen asks for them.
    void SignInAsGuest() {
        bool gotServer = false;
        NetworkManager::Instance()->ReqGetServerData([&] { gotServer = true; }, nullptr);
        ASSERT_TRUE(Until([&] { return gotServer; }));
        NetworkManager::Instance()->SignIn(kLOGIN_TYPE::Guest);
        ASSERT_TRUE(Until([] { return DataManager::Instance()->ConfigData().LOGIN_TYPE == kLOGIN_TYPE::Guest; }));
    }
    // Where a test keeps a rendered frame: $NM_SCREENSHOT_DIR when set (to look at it), else
    // the test's data folder.
    std::string ShotPath(const std::string& name) {
        const char* dir = std::getenv("NM_SCREENSHOT_DIR");
        std::string base = dir && *dir ? dir : m_sDataDir;
        std::filesystem::create_directories(base);
        return (std::filesystem::path(base) / (name + ".png")).string();
    }
    void Frames(int n, float dt = 1 / 60.f) {
        for (int i = 0; i < n; ++i) Engine::Get().Tick(dt);
    }
    // Frames (with a little real time between them) until `done` holds or `seconds` pass:
    // servers and stand-ins answer on their own threads.
    bool Until(const std::function<bool()>& done, double seconds = 10) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    static bool DownloadsDone() { return DownloadManager::Instance()->QueueCount() == 0 && !DownloadManager::Instance()->IsDownloading(); }
    // Frames until no request is queued or running.
    bool Idle() { return Until(&GameFixture::DownloadsDone); }
    std::string m_sDataDir;
};
