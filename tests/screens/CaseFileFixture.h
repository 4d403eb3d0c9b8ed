/*
 * Builds the world a case-file test runs in, so that a test only has to open the screen and look
 * at its effects. SetUp works from the outside in: server and resource folder, fresh singletons,
 * scripted platform, scene, content bundles, then sign-in, story tables and achievements, since
 * later steps read what earlier ones put in place. The state is mostly global, so TearDown undoes
 * it before the base class ends. Tests steer through the scripted services and `input`, and read
 * results from the user record, the layers and the toasts.
 */
#pragma once
#ifdef NM_HAVE_SERVER
// The case file on a scene like the game's: a signed-in guest on a real game server started
// in-process, the sample content's packages as the build made them, the story director with
// its tables, and scripted social networks, host, analytics and game service. The nickname
// screen and the lobby belong to other screens' folders; probes stand in for them.
#include "app/CompositionRoot.h"
#include "GameServer.h"
#include "content/BundleManager.h"
#include "content/ResourceManager.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "core/UIToast.h"
#include "data/DataManager.h"
#include "engine/AssetBundle.h"
#include "engine/FileUtil.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "net/DownloadManager.h"
#include "net/FirebaseManager.h"
#include "net/NetworkManager.h"
#include "platform/PlatformServices.h"
#include "screens/UICaseFile.h"
#include "services/AchievementManager.h"
#include "services/AndroidManager.h"
#include "services/AnalyticsManager.h"
#include "services/ZpTwitter.h"
#include "story/ScriptManager.h"
#include "support/GameServerFixture.h"
#include "support/ScriptedPlatform.h"
#include "support/ScreenScene.h"
#include "support/ShownToasts.h"

#include <filesystem>

// Stands in for the nickname screen: records what it is told.
class CaseFileNickNameProbe : public ZpLayer {
    // Makes the class name usable as the "type" of a component in the template that MakeResources
    // writes.
    NM_TYPE(CaseFileNickNameProbe)
public:
    std::vector<std::string> notes;
    // Keeps the names in order of arrival, so a test can check both what was sent and how often.
    void Notify(const EnumValue& value) override { notes.push_back(value.name); }
};

// Stands in for the lobby.
class CaseFileLobbyProbe : public ZpLayer {
    NM_TYPE(CaseFileLobbyProbe)
};

class CaseFileFixture : public GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        const std::string content = Application::GeneratedResourcePath() + "/../content/AOS/1";
        ASSERT_TRUE(FileUtil::Exists(content + "/scripts")) << "the build makes the sample content at " << content;
        // Has to come before Configure, which points the application at the folder written here.
        // Clearing the cache afterwards keeps templates loaded by an earlier test from hiding the
        // probes.
        MakeResources();
        Application::Configure(m_sDataDir, m_sDataDir + "/res", "");
        Resources::ClearCache();
        Preferences::Open(m_sDataDir + "/prefs.json");
        // These singletons outlive a test, so one left over would carry the previous test's user,
        // connection or achievements into this one.
        for (auto destroy : {&DataManager::DestroyInstance, &NetworkManager::DestroyInstance, &AchievementManager::DestroyInstance,
                             &AnalyticsManager::DestroyInstance, &ZpTwitter::DestroyInstance})
            destroy();
        NetworkManager::GetHooks() = {};
        ScriptManager::GetHooks() = {};
        ConnectClient();
        auto f = std::make_unique<ScriptedFacebook>();
        auto t = std::make_unique<ScriptedTwitter>();
        auto h = std::make_unique<ScriptedHost>();
        auto a = std::make_unique<ScriptedAnalytics>();
        auto g = std::make_unique<ScriptedGoogleService>();
        // The raw pointers are taken before ownership moves to PlatformServices. They let a test
        // script the services and are not to be used after PlatformServices::Reset in TearDown.
        facebook = f.get(), twitter = t.get(), host = h.get(), analytics = a.get(), google = g.get();
        PlatformServices::SetFacebook(std::move(f));
        PlatformServices::SetTwitter(std::move(t));
        PlatformServices::SetHost(std::move(h));
        PlatformServices::SetAnalytics(std::move(a));
        PlatformServices::SetGoogle(std::move(g));

        Engine::Get().SetInputSource(&input);
        gm = BuildScreenScene();
        popup = PushHiddenPopup();
        AndroidManager::Instance()->Initialization();
        ResourceManager::Instance()->Initialization("Assets/Editor Default Resources/BundleResources/", true);
        // Every bundle is needed, and a failure names the one that did not load. The scripts
        // bundle must be held before the text table below is read from it.
        for (const char* name : {"scripts", "atlas", "cutscene", "record", "illust", "share"}) {
            std::string error;
            auto bundle = AssetBundle::FromFile(name, content + "/" + name, &error);
            ASSERT_TRUE(bundle) << name << ": " << error;
            BundleManager::Instance()->HoldBundle(std::move(bundle));
        }
        TextManager::Instance()->LoadBundleTextFile(kBUNDLE::Scripts, "Scripts/Korean/STRING_SERVER", ".json");
        StartUp();
        SignInGuest();
        DataManager::Instance()->Initialization();
        ScriptManager::Instance()->Initialization();
        CompositionRoot::InstallStoryDirector();
        // The type name is the lobby's, but the template at that path builds CaseFileLobbyProbe,
        // so the real lobby never runs here.
        gm->PushTypeName("UILobby", Constants::kPREFAB_UI_LOBBY);
        // The game service knows the profile achievement; the player signed in with it.
        google->authenticated = true;
        // Must be set before StartAchievements, which loads the states from this service.
        google->achievements = {{"ach-who-is-the-killer", 0, false}};
        StartAchievements();
    }
    void TearDown() override {
        // The engine holds a pointer to `input`, a member of this fixture, so it has to let go
        // before the fixture is destroyed.
        Engine::Get().SetInputSource(nullptr);
        Engine::Get().Reset();
        PlatformServices::Reset();
        NetworkManager::GetHooks() = {};
        ScriptManager::GetHooks() = {};
        for (auto destroy : {&DataManager::DestroyInstance, &NetworkManager::DestroyInstance, &AchievementManager::DestroyInstance,
                             &AnalyticsManager::DestroyInstance, &ZpTwitter::DestroyInstance})
            destroy();
        GameServerFixture::TearDown();
    }
    // The game's resources, with the probes' templates at the nickname screen's and the lobby's paths.
    void MakeResources() {
        namespace fs = std::filesystem;
        const fs::path res = m_sDataDir + "/res";
        fs::create_directories(res);
        // Works on a copy, so that the probe templates can replace two files without touching the
        // source resources.
        fs::copy(NM_RESOURCE_DIR, res, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // Writes a one-node template with a panel and the given component. The path has no
        // extension: "A/B" becomes res/A/B.json, with the folder A made if needed. Depth 800 puts
        // the nickname probe above the lobby probe at 100.
        auto probe = [&](const std::string& path, const char* type, int depth) {
            fs::create_directories((res / path).parent_path());
            Json t = {{"name", type}, {"layer", "UI"}, {"components", Json::array({{{"type", "UIPanel"}, {"depth", depth}}, {{"type", type}}})}};
            ASSERT_TRUE(FileUtil::WriteAtomic((res / (path + ".json")).string(), t.dump()));
        };
        probe(Constants::kPREFAB_UI_INPUT_NICKNAME, "CaseFileNickNameProbe", 800);
        probe(Constants::kPREFAB_UI_LOBBY, "CaseFileLobbyProbe", 100);
    }
    // A fresh run's achievement manager: ids paired with the 27 keys, the states loaded.
    void StartAchievements() {
        // Destroying the instance first lets a test call this again after changing `google`, as if
        // the game had been restarted.
        AchievementManager::DestroyInstance();
        std::vector<std::string> keys, ids;
        for (const auto& m : EnumInfoOf<kACHIEVEMENT>().members) {
            keys.push_back(m.name);
            // Keys and ids are matched by position, so both vectors grow together. Apart from the
            // one special case an id is "ach-" plus the key's name.
            ids.push_back(m.name == "WhoIsTheKiller" ? "ach-who-is-the-killer" : "ach-" + m.name);
        }
        AchievementManager::Instance()->SetLogin(true);
        AchievementManager::Instance()->Initialization(keys, ids);
    }
    // The running download is counted on top of the queue: three waiting and one running give 4.
    static size_t Pending() { return DownloadManager::Instance()->QueueCount() + (DownloadManager::Instance()->IsDownloading() ? 1 : 0); }
    void SignInGuest() {
        ASSERT_NO_FATAL_FAILURE(SignInAsGuest());
        ASSERT_TRUE(Idle());
    }
    // A reference into the live record, so edits take effect without a save. Fetch it again after
    // DataManager has been destroyed.
    USER_DATA& User() { return DataManager::Instance()->MutableUserData(); }
    template <class T>
    T* Layer() const { return gm->GetObject<T>(); }
    void OpenCaseFile() {
        gm->PushTypeName("UICaseFile", Constants::kPREFAB_UI_CASE_FILE);
        Frames(1);
    }
    static std::string Bundle(int code) { return TextManager::Instance()->GetBundleText(code); }
    // Messages of the toasts showing now.
    std::vector<std::string> Toasts() const {
        std::vector<std::string> shown;
        for (UIToast* t : ShownToasts())
            if (t->m_LabelText) shown.push_back(t->m_LabelText->GetText());
        return shown;
    }
    // Runs two frames, so a reaction that comes one frame after the key is read has happened too.
    void BackKey() {
        input.Back();
        Frames(2);
    }

    GameManager* gm = nullptr;
    UIBasePopup* popup = nullptr;
    ScriptedInput input;
    ScriptedFacebook* facebook = nullptr;
    ScriptedTwitter* twitter = nullptr;
    ScriptedHost* host = nullptr;
    ScriptedAnalytics* analytics = nullptr;
    ScriptedGoogleService* google = nullptr;
};
#endif
