#pragma once
#include "support/StartScene.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/SoundManager.h"
#include "core/TextManager.h"
#include "engine/Node.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/Template.h"
#include "support/GameFixture.h"

// The game's own resources and a scene like the start scene without its start-up component:
// the UI root, the three players, the local text table and the sound player wired to them.
class CoreSceneFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Application::Configure(m_sDataDir, NM_RESOURCE_DIR, "");
        Resources::ClearCache();
        AudioDevice::ClearPlayLog();
        Engine::Get().SetInputSource(&m_Input);
        BuildStartScene();
    }
    void TearDown() override {
        Engine::Get().SetInputSource(nullptr);
        GameFixture::TearDown();
    }
    int Played(const std::string& name) const {
        const auto& log = AudioDevice::PlayLog();
        return static_cast<int>(std::count(log.begin(), log.end(), name));
    }
    ScriptedInput m_Input;
};
