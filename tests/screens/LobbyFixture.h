/*
 * Sets up the lobby without a server, feeding it from memory and from scripted services. SetUp
 * overlays templates for neighbouring screens, resets the singletons, builds the scene, holds a
 * generated Scripts bundle and then starts the story and achievement managers that depend on it.
 * Much of the wiring is static hooks, which TearDown clears again. A test shapes the user record
 * with Returning and SetItem, opens the screen with PushLobby and checks layers, sounds played and
 * achievements reported.
 */
#pragma once
// The lobby and top bar on a scene like the game's: the real templates, the story director
// with a small in-memory Scripts package (a prologue and episode 1), scripted platform services,
// and stand-in layers for the screens other folders build.
#include "app/CompositionRoot.h"
#include "content/BundleManager.h"
#include "content/ResourceManager.h"
#include "content/UIAssetDirection.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/SoundManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "core/UIToast.h"
#include "core/ZpLayer.h"
#include "data/DataManager.h"
#include "engine/AssetBundle.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "net/DownloadManager.h"
#include "net/NetworkManager.h"
#include "screens/ScreenLink.h"
#include "screens/UILobby.h"
#include "screens/UITopbar.h"
#include "services/AchievementManager.h"
#include "services/AndroidManager.h"
#include "services/PushManager.h"
#include "story/ScriptManager.h"
#include "support/PlatformFixture.h"
#include "support/StartScene.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace lobby_test {

// Stands in for a screen of another folder: a layer that only exists.
class StandInLayer : public ZpLayer {
    // One class serves all the replaced screens; they differ only in the type name they are pushed
    // under.
    NM_TYPE(StandInLayer)
};

// Maps the type name a screen is pushed under to the template path it is loaded from. Adding a
// pair here is enough to replace another screen, because SetUp walks the whole map.
inline const std::map<std::string, std::string>& StandInPrefabs() {
    static const std::map<std::string, std::string> prefabs = {
        {"UICaution", Constants::kPREFAB_UI_CAUTION},
        {"UIShopSpecialPopup", Constants::kPREFAB_UI_SHOP_SPECIAL_POPUP},
        {"UIReviewPopup", Constants::kPREFAB_UI_REVIEW_POPUP},
        {"UIQuitPopup", Constants::kPREFAB_UI_QUIT},
        {"UICaseFile", Constants::kPREFAB_UI_CASE_FILE},
        {"UIInvestigationReport", Constants::kPREFAB_UI_INVESTIGATION},
        {"UISideStory", Constants::kPREFAB_UI_SIDE_STORY},
        {"UIShop", Constants::kPREFAB_UI_SHOP},
        {"UIConfig", Constants::kPREFAB_UI_CONFIG},
    };
    return prefabs;
}

class LobbyFixture : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        // The registry is global, so the static initializer registers the type once per process,
        // however many tests run SetUp.
        static const bool registered = [] {
            ComponentRegistry::Register("StandInLayer", [] { return std::make_unique<StandInLayer>(); });
            return true;
        }();
        (void)registered;
        Application::Configure(m_sDataDir, NM_RESOURCE_DIR, "");
        Resources::ClearCache();
        for (const auto& [type, prefab] : StandInPrefabs())
            Resources::SetTemplate(prefab, Json{{"name", type}, {"components", Json::array({{{"type", "UIPanel"}, {"depth", 600}}, {{"type", "StandInLayer"}}})}});
        // Reads `linked` at each call, so a test can add or remove a name at any time. It captures
        // the fixture, which is why TearDown has to clear it.
        ScreenLink::s_IsLinked = [this](std::string_view name) { return linked.count(std::string(name)) > 0; };
        // The log is shared by all tests; without this, Played would count sounds from earlier
        // ones.
        AudioDevice::ClearPlayLog();
        DataManager::DestroyInstance();
        NetworkManager::DestroyInstance();
        AchievementManager::DestroyInstance();
        PushManager::DestroyInstance();
        NetworkManager::GetHooks() = {};
        ScriptManager::GetHooks() = {};
        BuildStartScene();
        gm = GameManager::Instance();
        gm->SetDefaultScreenSize(720, 1280);
        // The prefix must match the keys in Content: a request for "Scripts/Korean/STRING_SERVER"
        // with ".json" is found as "Pre/Scripts/Korean/STRING_SERVER.json".
        ResourceManager::Instance()->Initialization("Pre/", true);
        // Any path yields half a second of silence, so sounds play and are logged by name without
        // a sound bundle.
        SoundManager::SetBundleClipLoader([](kBUNDLE, const std::string& path) { return AudioClip::Silent(path, 0.5f); });
        SoundManager::Instance()->SetBGMVolume(1);
        SoundManager::Instance()->SetEffectVolume(1);
        // Packs the map into bundle bytes and reads them back, so the managers take the same route
        // as with a bundle from disk. It must be held before anything below loads a table.
        BundleManager::Instance()->HoldBundle(AssetBundle::FromBytes("scripts", AssetBundle::Build(Content()), nullptr));
        TextManager::Instance()->LoadBundleTextFile(kBUNDLE::Scripts, "Scripts/Korean/STRING_SERVER", ".json");
        PoolManager::Instance()->Create<UIToast>(Constants::kPREFAB_UI_TOAST, 1);
        PoolManager::Instance()->Create<UIAssetDirection>(Constants::kPREFAB_UI_ASSET_DIRECTION, 1);
        gm->Push<UIBasePopup>(Constants::kPREFAB_UI_POPUP);
        // Kept in the scene but hidden, so code that looks the popup up finds it and a test can
        // see when it is shown.
        gm->GetObject<UIBasePopup>()->Hide();
        AndroidManager::Instance()->Initialization();
        // The code stays visible in the result, for instance "text 12" for 12, so a test can tell
        // which message was asked for.
        PushManager::s_GetBundleText = [](int code) { return "text " + std::to_string(code); };
        PushManager::s_GetInvestigationRemainTime = [] { return 0.0f; };
        ScriptManager::Instance()->Initialization();
        CompositionRoot::InstallStoryDirector();
        DownloadManager::Instance()->SetEnabled(false);  // requests stay queued
        std::vector<std::string> keys, ids;
        for (const auto& m : EnumInfoOf<kACHIEVEMENT>().members) {
            keys.push_back(m.name);
            ids.push_back("aos-" + m.name);
            // The service has to know every id before Initialization. All start at zero progress
            // and not completed, so no achievement counts as already earned.
            google->achievements.push_back({"aos-" + m.name, 0, false});
        }
        google->authenticated = true;
        AchievementManager::Instance()->SetLogin(true);
        AchievementManager::Instance()->Initialization(keys, ids);
    }
    void TearDown() override {
        // The static hooks go first, while the fixture that the link check points to still exists.
        ScreenLink::s_IsLinked = nullptr;
        SoundManager::SetBundleClipLoader(nullptr);
        PushManager::s_GetBundleText = nullptr;
        PushManager::s_GetInvestigationRemainTime = nullptr;
        ScriptManager::GetHooks() = {};
        NetworkManager::GetHooks() = {};
        PlatformFixture::TearDown();
        DataManager::DestroyInstance();
        NetworkManager::DestroyInstance();
        AchievementManager::DestroyInstance();
    }
    // The smallest tables the story can start from. The sequence leads from scene 0 to 1, 1 to 2
    // and 4 to 5, with every row playing the same two-line EP_P script. Script rows and Korean
    // texts are paired by INDEX, so a line added to one needs its partner in the other. The tables
    // with no rows are still present as empty arrays.
    static std::map<std::string, std::string> Content() {
        return {{"Pre/Scripts/DIRECTION_SEQ.json",
                 R"([{"INDEX":1,"SCEN_NUMBER":0,"NEXT_SCEN_NUMBER":1,"DIRECTION_FILE":"EP_P","SCRIPT_FILE":"EP_P","TYPE":1},
                     {"INDEX":10,"SCEN_NUMBER":1,"NEXT_SCEN_NUMBER":2,"DIRECTION_FILE":"EP_P","SCRIPT_FILE":"EP_P","TYPE":2},
                     {"INDEX":40,"SCEN_NUMBER":4,"NEXT_SCEN_NUMBER":5,"DIRECTION_FILE":"EP_P","SCRIPT_FILE":"EP_P","TYPE":2}])"},
                {"Pre/Scripts/ENDING_SEQ.json", "[]"},
                {"Pre/Scripts/BAD_ENDING.json", "[]"},
                {"Pre/Scripts/SELECT.json", "[]"},
                {"Pre/Scripts/EP_P.json", R"([{"INDEX":1},{"INDEX":2,"ESCAPE":1}])"},
                {"Pre/Scripts/Korean/EP_P.json", R"([{"INDEX":1,"SCRIPT":"첫 줄"},{"INDEX":2,"SCRIPT":"끝"}])"},
                {"Pre/Scripts/Korean/STRING_SERVER.json",
                 R"([{"INDEX":670001,"STRING":"프롤로그"},{"INDEX":623100,"STRING":"엔딩"},{"INDEX":630002,"STRING":"구매하기"}])"}};
    }

    USER_DATA& User() { return DataManager::Instance()->MutableUserData(); }
    // A player who has played before, at main episode `mainIndex`.
    void Returning(int mainIndex) {
        User().TUTORIAL = 1;
        User().ROUND.MAIN_INDEX = mainIndex;
    }
    void SetItem(int code, int qty) {
        // Sets the quantity, it does not add to it: giving 3 and then 1 of the same code leaves a
        // single entry with 1.
        auto& items = User().ITEM;
        auto it = std::find_if(items.begin(), items.end(), [&](const ITEM_DATA& i) { return i.INDEX == code; });
        if (it == items.end()) items.push_back({code, qty});
        else it->QTY = qty;
    }
    UILobby* PushLobby() {
        // UILobby is not in StandInPrefabs, so this loads the real template and the real screen.
        gm->PushTypeName("UILobby", Constants::kPREFAB_UI_LOBBY);
        return gm->GetObject<UILobby>();
    }
    UITopbar* Topbar() const { return gm->GetObject<UITopbar>(); }
    bool Has(const std::string& typeName) const { return gm->HasKeyTypeName(typeName); }
    static int Played(const std::string& part) {
        const auto& log = AudioDevice::PlayLog();
        // Matches any part of a logged name, so a short `part` can count several different sounds
        // together.
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& n) { return n.find(part) != std::string::npos; }));
    }
    int Reports(kACHIEVEMENT a) const {
        // Rebuilds the id with the same "aos-" prefix SetUp used; the two must change together.
        // Repeated reports are each counted, which lets a test check that something was reported
        // exactly once.
        return static_cast<int>(std::count_if(google->reports.begin(), google->reports.end(),
                                              [&](const auto& r) { return r.first == "aos-" + EnumName(a); }));
    }
    static bool Active(Node* root, const char* path) {
        // A null root or an unknown path gives false, the same as a node that is switched off, so
        // a test expecting false should be sure of its path.
        Node* n = root ? root->Find(path) : nullptr;
        return n && n->ActiveSelf();
    }

    GameManager* gm = nullptr;
    std::set<std::string> linked{"UIMail", "UINotice"};
};

}  // namespace lobby_test
