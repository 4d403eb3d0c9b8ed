/*
 * Puts a test into the state of a signed-in guest: a started game server, the client's managers
 * and screens, and content packages held in memory. A derived fixture supplies the packages
 * through Content(), and SetUp uses them twice, as tables for the server and as bundles for the
 * client. Sign-in must finish before the ad managers and the story director are set up. Tests then
 * drive frames with Run, Tap and Idle, and compare the client's record with what ServerRecord
 * fetches over HTTP.
 */
#pragma once
#ifdef NM_HAVE_SERVER
// A guest signed in to a real game server on a loopback port, with the stand-ins of this
// machine (the simulated ad networks among them), the advertisement managers and their hooks,
// the story director, and the content a test holds as in-memory packages.
#include "app/CompositionRoot.h"
#include "support/StartScene.h"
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
#include "engine/Preferences.h"
#include "engine/audio/AudioDevice.h"
#include "net/DownloadManager.h"
#include "net/FirebaseManager.h"
#include "net/NetworkManager.h"
#include "platform/LocalAdNetwork.h"
#include "platform/LocalOfferwallNetwork.h"
#include "platform/PlatformServices.h"
#include "services/OfferwallReward.h"
#include "services/AndroidManager.h"
#include "services/CrossPromotionManager.h"
#include "services/IronSourceManager.h"
#include "services/TapjoyManager.h"
#include "story/ScriptManager.h"
#include "support/GameServerFixture.h"

#include <httplib.h>

#include <map>
#include <string>

// Content() and AdSettings() are virtual and called from SetUp rather than a constructor, so a
// derived class's overrides are the ones used.
class SignedInGameFixture : public GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        // The server judges counts by the same tables the client plays.
        const std::string tables = m_sDataDir + "/content-tables";
        std::filesystem::create_directories(tables);
        // Only files directly under "Pre/Scripts/" go to the server. The prefix is 12 characters
        // long, so "Pre/Scripts/A.json" is written as "A.json", while "Pre/Scripts/Korean/B.json"
        // has a further slash after position 12 and is skipped.
        for (const auto& [name, assets] : Content())
            for (const auto& [path, text] : assets)
                if (name == "scripts" && path.rfind("Pre/Scripts/", 0) == 0 && path.find('/', 12) == std::string::npos)
                    FileUtil::WriteAtomic(tables + "/" + path.substr(12), text);
        GameServerOptions options;
        options.economyTables = tables;
        StartServer(options);
        Application::Configure(m_sDataDir, NM_RESOURCE_DIR, "");
        Resources::ClearCache();
        AudioDevice::ClearPlayLog();
        Preferences::Open(m_sDataDir + "/prefs.json");
        // These singletons and static hooks outlive a single test, so whatever an earlier one left
        // is dropped before anything here creates them anew.
        DataManager::DestroyInstance();
        NetworkManager::DestroyInstance();
        NetworkManager::GetHooks() = {};
        ScriptManager::GetHooks() = {};
        DataManager::s_OnCrossPromotion = nullptr;
        Engine::Get().SetInputSource(&input);
        BuildStartScene();
        gm = GameManager::Instance();
        gm->SetDefaultScreenSize(720, 1280);
        PoolManager::Instance()->Create<UIToast>(Constants::kPREFAB_UI_TOAST, 1);
        ResourceManager::Instance()->Initialization("Pre/", true);
        // The bundles must be held before the text load that follows, which reads from the scripts
        // package.
        for (const auto& [name, assets] : Content())
            BundleManager::Instance()->HoldBundle(AssetBundle::FromBytes(name, AssetBundle::Build(assets), nullptr));
        TextManager::Instance()->LoadBundleTextFile(kBUNDLE::Scripts, "Scripts/Korean/STRING_SERVER", ".json");
        gm->Push<UIBasePopup>(Constants::kPREFAB_UI_POPUP);
        popup = gm->GetObject<UIBasePopup>();
        popup->Hide();

        PlatformServices::Reset();
        PlatformServices::InstallStandIns({baseUrl, {}, {}, kSTORE_KEY, kCALLBACK_KEY, {}}, AdSettings());
        // The casts give null if the installed service is of another type.
        ads = dynamic_cast<LocalAdNetwork*>(PlatformServices::Ads());
        offerwall = dynamic_cast<LocalOfferwallNetwork*>(PlatformServices::Offerwall());
        AndroidManager::Instance()->Initialization();
        NetworkManager::Instance()->SetBaseURL(baseUrl + "/game");
        FirebaseManager::Instance()->CheckAndFixDependenciesAsync(nullptr);
        Frames(2);
        bool gotServer = false;
        NetworkManager::Instance()->ReqGetServerData([&] { gotServer = true; }, nullptr);
        // A failed assertion here returns from SetUp at once; GoogleTest then skips the test body
        // but still runs TearDown.
        ASSERT_TRUE(PumpUntil([&] { return gotServer; }));
        NetworkManager::Instance()->SignIn(kLOGIN_TYPE::Guest);
        ASSERT_TRUE(PumpUntil([] { return DataManager::Instance()->ConfigData().LOGIN_TYPE == kLOGIN_TYPE::Guest; }));
        // The login type can change while requests are still queued, so the rest waits for the
        // queue to drain.
        ASSERT_TRUE(Idle());

        IronSourceManager::Instance()->initialization("0a1b2c3d", "DefaultOfferWall", FirebaseManager::Instance()->GetUUID());
        TapjoyManager::Instance()->initialization("Cash");
        CrossPromotionManager::Instance()->Initialization(kBUNDLE::Scripts, "Scripts/ADS", ".json");
        CompositionRoot::InstallAdvertisements();
        sm = ScriptManager::Instance();
        sm->Initialization();
        CompositionRoot::InstallStoryDirector();
        Frames(2);
    }
    // The engine holds the address of the input member, so it is cleared before the fixture dies.
    // Hooks are emptied too, since their lambdas may capture a test's locals.
    void TearDown() override {
        Engine::Get().SetInputSource(nullptr);
        Engine::Get().Reset();
        PlatformServices::Reset();
        ScriptManager::GetHooks() = {};
        NetworkManager::GetHooks() = {};
        DataManager::s_OnCrossPromotion = nullptr;
        GameServerFixture::TearDown();
        DataManager::DestroyInstance();
        NetworkManager::DestroyInstance();
    }
    // Packages by name, each a map from asset path ("Pre/…") to its bytes.
    virtual std::map<std::string, std::map<std::string, std::string>> Content() const = 0;
    virtual AdSimulationSettings AdSettings() const { return {}; }

    bool Idle() {
        // Both conditions are needed: a request already taken off the queue can still be in
        // flight.
        return PumpUntil([] { return DownloadManager::Instance()->QueueCount() == 0 && !DownloadManager::Instance()->IsDownloading(); });
    }
    void Run(float seconds) {
        // The small margin absorbs rounding in the summed steps, so 0.5 seconds gives 30 frames
        // rather than a stray 31st. Zero seconds runs none.
        for (float t = 0; t < seconds - 1e-5f; t += 1 / 60.f) Frames(1);
    }
    void Tap(Vector2 world) {
        input.Tap(Engine::Get().WorldToScreen(world));
        Frames(2);
    }
    // Writing through this reference changes the client's copy directly, without a request to the
    // server.
    USER_DATA& User() { return DataManager::Instance()->MutableUserData(); }
    // The player's record as the game server keeps it, fetched past the client. It opens a new
    // session on the server, so the client sends nothing after it.
    Json ServerRecord() {
        httplib::Client client("127.0.0.1", server->Port());
        httplib::Headers headers = {{"Authorization", "Bearer " + FirebaseManager::Instance()->GetIdToken()}};
        httplib::Params form = {{"UUID", FirebaseManager::Instance()->GetUUID()}, {"COUNTRY", "Korean"}, {"LOCAL_DT", "0"}};
        auto res = client.Post("/game/reqGetAll", headers, form);
        if (!res || res->status != 200) return Json();
        // With exceptions off, a malformed body yields a discarded value, and a failed request
        // yields null above; check is_object() before relying on fields.
        return Json::parse(res->body, nullptr, false);
    }
    static std::vector<std::string> Keys(const Json& object) {
        std::vector<std::string> keys;
        // Anything but an object gives an empty list, so a failed fetch looks like a record
        // without keys.
        if (object.is_object())
            for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
        return keys;
    }

    ScriptedInput input;
    // Filled in during SetUp and not owned here; they must not be used after TearDown.
    GameManager* gm = nullptr;
    UIBasePopup* popup = nullptr;
    ScriptManager* sm = nullptr;
    LocalAdNetwork* ads = nullptr;
    LocalOfferwallNetwork* offerwall = nullptr;
};
#endif
