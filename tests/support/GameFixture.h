#pragma once
#include "core/EncryptManager.h"
#include "core/PreferenceManager.h"
#include "core/UtilManager.h"
#include "core/YieldManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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
    std::string m_sDataDir;
};
