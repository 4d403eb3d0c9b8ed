/*
 * Builds a complete story scene for tests and offers short helpers to drive it. A test class
 * derives from DirectorScene over its own base fixture, calls SetUpScene with its script files and
 * TearDownScene at the end, and in between taps, presses back or runs frames. The lobby is
 * replaced by a recorder, so tests can tell when the story hands control back.
 */
#pragma once
// The story director on a scene like the game's, with the story's own screens, content held
// as in-memory packages, and a stand-in lobby registered under the lobby's name.
#include "app/CompositionRoot.h"
#include "support/ScreenScene.h"
#include "content/BundleManager.h"
#include "content/ResourceManager.h"
#include "core/ExtensionManager.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "core/UIEntryPopup.h"
#include "core/UIFade.h"
#include "core/UIToast.h"
#include "data/DataManager.h"
#include "engine/AssetBundle.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/audio/AudioDevice.h"
#include "engine/ui/UILabel.h"
#include "net/DownloadManager.h"
#include "net/NetworkManager.h"
#include "story/ScriptManager.h"
#include "story/StoryScreenFixture.h"
#include "support/GameFixture.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace director_test {

// Takes the lobby's place: remembers what it was told and how often it was shown.
class LobbyStandIn : public ZpLayer {
    NM_TYPE(LobbyStandIn)
public:
    // Names of the received notifications in order of arrival.
    std::vector<std::string> notes;
    // Grows over the whole test, so tests compare it with a value taken earlier.
    int shown = 0;
    void Notify(const EnumValue& value) override { notes.push_back(value.name); }
    void Show() override {
        ++shown;
        ZpLayer::Show();
    }
};
NM_REGISTER_COMPONENT(LobbyStandIn);

// The game's built-in resources plus the test templates, under one root made of links.
inline std::string ResourcesWithTestTemplates(const std::string& dir) {
    namespace fs = std::filesystem;
    fs::path root = fs::path(dir) / "resources";
    // Prefabs and UI are real folders and not links, so that the Test folder can be added without
    // writing into the game's own resources.
    fs::create_directories(root / "Prefabs" / "UI");
    // Creating a link that already exists throws, so this can run once per data folder.
    for (const auto& e : fs::directory_iterator(NM_RESOURCE_DIR))
        if (e.path().filename() != "Prefabs") fs::create_directory_symlink(e.path(), root / e.path().filename());
    for (const auto& e : fs::directory_iterator(fs::path(NM_RESOURCE_DIR) / "Prefabs" / "UI"))
        fs::create_directory_symlink(e.path(), root / "Prefabs" / "UI" / e.path().filename());
    fs::create_directory_symlink(fs::path(NM_TEST_RESOURCES) / "Prefabs" / "UI" / "Test", root / "Prefabs" / "UI" / "Test");
    return root.string();
}

// Base must supply m_sDataDir and Frames. They are reached through this-> because names from a
// template base are not found otherwise.
template <class Base>
class DirectorScene : public Base {
protected:
    // The order matters: the resource root is set before the scene loads from it, and the script
    // package is held before the text table and the script manager read it. The director is
    // installed last, once its manager and the lobby exist.
    void SetUpScene(const std::map<std::string, std::string>& scripts) {
        Application::Configure(this->m_sDataDir, ResourcesWithTestTemplates(this->m_sDataDir), "");
        Resources::ClearCache();
        gm = BuildStoryScene(&input);
        Hold("scripts", scripts);
        Hold("bg", {{"Pre/Textures/BG/NIGHT.png", story_test::NightStreetPng()}});
        TextManager::Instance()->LoadBundleTextFile(kBUNDLE::Scripts, "Scripts/Korean/STRING_SERVER", ".json");
        popup = PushHiddenPopup();
        gm->PushTypeName("UILobby", "Prefabs/UI/Test/UILobbyStandIn");
        lobby = dynamic_cast<LobbyStandIn*>(gm->FindTypeName("UILobby"));
        sm = ScriptManager::Instance();
        sm->Initialization();
        CompositionRoot::InstallStoryDirector();
    }
    // Input source, hooks and fade time outlive the fixture. The input object is a member, so the
    // engine must let go of it here, and the fade time returns to 1.5 s after tests that shorten
    // it.
    void TearDownScene() {
        Engine::Get().SetInputSource(nullptr);
        ScriptManager::GetHooks() = {};
        NetworkManager::GetHooks() = {};
        UIFade::kDURING = 1.5f;
    }
    void Hold(const std::string& name, const std::map<std::string, std::string>& assets) { HoldAssets(name, assets); }
    USER_DATA& User() { return DataManager::Instance()->MutableUserData(); }
    // Closes the entry popup as its animation would.
    void Enter() {
        UIEntryPopup* entry = gm->GetObject<UIEntryPopup>();
        ASSERT_NE(entry, nullptr);
        entry->EndCallback();
        this->Frames(1);
    }
    void Tap(Vector2 world = {0, 200}) {
        input.Tap(Engine::Get().WorldToScreen(world));
        this->Frames(2);
    }
    void Back() {
        input.Back();
        this->Frames(2);
    }
    // Runs `seconds` of frames of `dt`.
    void Run(float seconds, float dt = 1 / 60.f) {
        // The small margin absorbs rounding in the summed steps, which could otherwise add one
        // extra frame. Run(0.5, 0.25) plays exactly two.
        for (float t = 0; t < seconds - 1e-5f; t += dt) this->Frames(1, dt);
    }
    std::string PopupText() const { return popup->MessageLabel() ? popup->MessageLabel()->GetText() : ""; }
    bool PopupShown() const { return popup->GetNode()->ActiveSelf(); }

    ScriptedInput input;
    GameManager* gm = nullptr;
    ScriptManager* sm = nullptr;
    UIBasePopup* popup = nullptr;
    LobbyStandIn* lobby = nullptr;
};

}  // namespace director_test
