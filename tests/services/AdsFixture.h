#pragma once
// The advertisement managers on the simulated ad networks of this machine, with the story
// director, the promotion table and its pictures held as content packages, scripted analytics
// and host, and the game-server requests queued where tests count them.
#include "app/CompositionRoot.h"
#include "support/StartScene.h"
#include "content/BundleManager.h"
#include "content/ResourceManager.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "core/UIEntryPopup.h"
#include "core/UIToast.h"
#include "data/DataManager.h"
#include "engine/AssetBundle.h"
#include "engine/Node.h"
#include "engine/audio/AudioDevice.h"
#include "net/DownloadManager.h"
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
#include "story/StoryScreenFixture.h"
#include "support/GameFixture.h"
#include "support/ScriptedPlatform.h"

#include <map>
#include <string>
#include <vector>

namespace ads_test {

// IMAGE_NAME and BANNER_NAME must match the pictures that SetUp puts into the "ads" bundle, where
// each name becomes "Pre/Ads/" + name + ".png". The quantities, 20 and 15, differ so that a reward
// shows which row it came from.
constexpr const char* kPromotions = R"([
 {"AOS_URL":"market://details?id=com.example.moonpuzzle","IMAGE_NAME":"AD_MOONPUZZLE","BANNER_NAME":"BANNER_MOONPUZZLE",
  "BUNDLE_NAME":"Ads","AOS_SCHEME":"com.example.moonpuzzle","ITEM_CODE":2000,"ITEM_QTY":20},
 {"AOS_URL":"market://details?id=com.example.harborcafe","IMAGE_NAME":"AD_HARBORCAFE","BANNER_NAME":"BANNER_HARBORCAFE",
  "BUNDLE_NAME":"Ads","AOS_SCHEME":"com.example.harborcafe","ITEM_CODE":2000,"ITEM_QTY":15}])";

// A promotion page (600 x 900) or banner strip (620 x 200) in the night palette: a light moon
// and a button in the accent colour.
inline std::string PromotionPng(bool banner, uint32_t accent) {
    int w = banner ? 620 : 600, h = banner ? 200 : 900;
    return story_test::Png(w, h, [=](int x, int y) {
        // Offset of the pixel from the moon's centre, which lies at (300, 324) on the page, since
        // 900 * 0.36 = 324, and at (95, 100) on the banner.
        float dx = x - (banner ? 95.0f : w / 2.0f), dy = y - (banner ? 100.0f : h * 0.36f);
        float r = banner ? 60.0f : 150.0f;
        // Compares squared lengths, so no root is needed. On the page, pixel (300, 200) has dy =
        // -124, and 15376 is below 150 * 150 = 22500, so it belongs to the moon.
        if (dx * dx + dy * dy < r * r) return story_test::Rgba(0xF4F1EA);
        // On the page the button covers x from 150 to 450 and y from 720 to 810. Moon and buttons
        // return early, so the background gradient fills only what is left.
        if (!banner && y > h * 0.8f && y < h * 0.9f && x > w * 0.25f && x < w * 0.75f) return story_test::Rgba(accent);
        if (banner && x > 450 && x < 600 && y > 124 && y < 180) return story_test::Rgba(accent);
        return story_test::Mix(story_test::Rgba(0x2C2F50), story_test::Rgba(0x1B1D33), y / float(h));
    });
}

class AdsFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Application::Configure(m_sDataDir, NM_RESOURCE_DIR, "");
        Resources::ClearCache();
        AudioDevice::ClearPlayLog();
        // Managers and hooks outlive a single test, so whatever an earlier one left is dropped
        // before anything new is built on it.
        DataManager::DestroyInstance();
        NetworkManager::DestroyInstance();
        NetworkManager::GetHooks() = {};
        ScriptManager::GetHooks() = {};
        DataManager::s_OnCrossPromotion = nullptr;
        // This is a writable static, so it is set again here in case an earlier test changed it.
        IronSourceManager::kAVAILABILITY_WAIT = 10.0f;
        Engine::Get().SetInputSource(&input);
        BuildStartScene();
        gm = GameManager::Instance();
        gm->SetDefaultScreenSize(720, 1280);
        PoolManager::Instance()->Create<UIToast>(Constants::kPREFAB_UI_TOAST, 1);
        ResourceManager::Instance()->Initialization("Pre/", true);
        // Must come before the text table and the promotion table are loaded further down, as both
        // are read from this bundle. Content() is virtual and is called from SetUp, not from a
        // constructor, so a derived fixture's override takes effect.
        Hold("scripts", Content());
        Hold("ads", {{"Pre/Ads/AD_MOONPUZZLE.png", PromotionPng(false, 0xE9A23B)},
                     {"Pre/Ads/AD_HARBORCAFE.png", PromotionPng(false, 0xB23A48)},
                     {"Pre/Ads/BANNER_MOONPUZZLE.png", PromotionPng(true, 0xE9A23B)},
                     {"Pre/Ads/BANNER_HARBORCAFE.png", PromotionPng(true, 0xB23A48)}});
        Hold("bg", {{"Pre/Textures/BG/NIGHT.png", story_test::NightStreetPng()}});
        // The "Pre/" prefix given to ResourceManager, this path and the extension together form
        // the key "Pre/Scripts/Korean/STRING_SERVER.json" in Content().
        TextManager::Instance()->LoadBundleTextFile(kBUNDLE::Scripts, "Scripts/Korean/STRING_SERVER", ".json");
        gm->Push<UIBasePopup>(Constants::kPREFAB_UI_POPUP);
        popup = gm->GetObject<UIBasePopup>();
        // Hidden from the start, so a popup seen later was opened by the code under test.
        popup->Hide();

        PlatformServices::Reset();
        auto a = std::make_unique<LocalAdNetwork>(settings);
        auto o = std::make_unique<LocalOfferwallNetwork>(settings);
        auto h = std::make_unique<ScriptedHost>();
        auto an = std::make_unique<ScriptedAnalytics>();
        // The raw pointers are taken before the moves below, which leave the unique_ptrs empty.
        // PlatformServices owns the objects from then on.
        ads = a.get(), offerwall = o.get(), host = h.get(), analytics = an.get();
        PlatformServices::SetAds(std::move(a));
        PlatformServices::SetOfferwall(std::move(o));
        PlatformServices::SetHost(std::move(h));
        PlatformServices::SetAnalytics(std::move(an));
        AndroidManager::Instance()->Initialization();

        iron = IronSourceManager::Instance();
        iron->initialization("0a1b2c3d", "DefaultOfferWall", "uuid-1");
        // This callback and the one for Tapjoy write to the same list, so it shows the order of
        // indicator changes across both managers.
        iron->SetOnLoadAds([this](bool on) { indicator.push_back(on); });
        tapjoy = TapjoyManager::Instance();
        tapjoy->initialization("Cash");
        tapjoy->SetOnLoadAds([this](bool on) { indicator.push_back(on); });
        cross = CrossPromotionManager::Instance();
        cross->Initialization(kBUNDLE::Scripts, "Scripts/ADS", ".json");
        CompositionRoot::InstallAdvertisements();
        DownloadManager::Instance()->SetEnabled(false);  // requests stay queued where tests count them
        Frames(2);
    }
    void TearDown() override {
        // The engine was given the address of a member of this fixture, so it must let go of it
        // before the fixture is destroyed.
        Engine::Get().SetInputSource(nullptr);
        // Hooks set by a test may refer to its locals or to the fixture, so they are emptied
        // before the rest is taken down.
        ScriptManager::GetHooks() = {};
        NetworkManager::GetHooks() = {};
        DataManager::s_OnCrossPromotion = nullptr;
        GameFixture::TearDown();
        PlatformServices::Reset();
        DataManager::DestroyInstance();
        NetworkManager::DestroyInstance();
    }
    // Assets of the "scripts" bundle, keyed by full path. An override should keep both entries,
    // since SetUp loads the promotion table and the server texts from them.
    virtual std::map<std::string, std::string> Content() const {
        return {{"Pre/Scripts/ADS.json", kPromotions},
                {"Pre/Scripts/Korean/STRING_SERVER.json", R"([{"INDEX":51022,"STRING":"광고를 불러올 수 없습니다."}])"}};
    }
    // Packs the assets into a bundle in memory and hands it to BundleManager under the given name,
    // so no download is needed.
    void Hold(const std::string& name, const std::map<std::string, std::string>& assets) {
        BundleManager::Instance()->HoldBundle(AssetBundle::FromBytes(name, AssetBundle::Build(assets), nullptr));
    }
    void Run(float seconds, float dt = 1 / 60.f) {
        // The small margin keeps rounding in the summed float from adding a frame: Run(1.0f) at
        // 1/60 gives 60 frames even if the sum ends slightly below 1.
        for (float t = 0; t < seconds - 1e-5f; t += dt) Frames(1, dt);
    }
    void Tap(Vector2 world) {
        // Input works in screen coordinates while tests place things in world coordinates. The
        // frames run here let the tap take effect before the caller checks anything.
        input.Tap(Engine::Get().WorldToScreen(world));
        Frames(2);
    }
    // Taps the button at `path` under `root` where it is on the screen.
    void TapNode(Node* root, std::string_view path) {
        Node* n = root ? root->Find(path) : nullptr;
        // A null root and a path that does not exist both end here, with a failure that names the
        // path.
        ASSERT_NE(n, nullptr) << path;
        Vector3 p = n->WorldPosition();
        Tap({p.x, p.y});
    }
    USER_DATA& User() { return DataManager::Instance()->MutableUserData(); }
    // Counts the waiting requests plus the one in progress: two queued while one is downloading
    // gives 3.
    static size_t Pending() { return DownloadManager::Instance()->QueueCount() + (DownloadManager::Instance()->IsDownloading() ? 1 : 0); }
    // Keeps the order in which the events were logged, so a test can compare a whole sequence at
    // once.
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const auto& e : analytics->events) names.push_back(e.name);
        return names;
    }

    AdSimulationSettings settings;  // set before SetUp to change what the networks answer
    ScriptedInput input;
    GameManager* gm = nullptr;
    UIBasePopup* popup = nullptr;
    LocalAdNetwork* ads = nullptr;
    LocalOfferwallNetwork* offerwall = nullptr;
    ScriptedHost* host = nullptr;
    ScriptedAnalytics* analytics = nullptr;
    IronSourceManager* iron = nullptr;
    TapjoyManager* tapjoy = nullptr;
    CrossPromotionManager* cross = nullptr;
    // Each time either manager turns its loading indicator on or off, one entry is added, true for
    // on.
    std::vector<bool> indicator;
};

}  // namespace ads_test
