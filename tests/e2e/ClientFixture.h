#pragma once
#ifdef NM_HAVE_SERVER
// The whole client headless, as `nightmark --headless` runs it, against a game server started
// in-process with the sample content the build packed. The client can be stopped and started
// again on the same data folder, as a player closes and reopens the game.
#include "app/CompositionRoot.h"
#include "GameServer.h"
#include "Storage.h"
#include "core/DeploymentSettings.h"
#include "core/EncryptManager.h"
#include "core/GameManager.h"
#include "screens/UILobby.h"
#include "core/PreferenceManager.h"
#include "core/TextManager.h"
#include "core/UtilManager.h"
#include "core/YieldManager.h"
#include "data/DataManager.h"
#include "engine/FileUtil.h"
#include "engine/Input.h"
#include "engine/InputScript.h"
#include "engine/Node.h"
#include "engine/Preferences.h"
#include "engine/Template.h"
#include "engine/render/Font.h"
#include "engine/render/SDLRenderer.h"
#include "engine/ui/UILabel.h"
#include "net/DownloadManager.h"
#include "net/FirebaseManager.h"
#include "net/NetworkManager.h"
#include "platform/PlatformServices.h"
#include "screens/Initialization.h"
#include "services/AchievementManager.h"
#include "services/AnalyticsManager.h"
#include "services/PushManager.h"
#include "story/ScriptAutomation.h"
#include "story/ScriptManager.h"
#include "story/UIBaseSelectSlot.h"
#include "story/UISelect.h"
#include "story/UISelectImage.h"
#include "support/AdminCommand.h"
#include "support/GameFixture.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

class ClientFixture : public GameFixture {
protected:
    static constexpr const char* kSTORE_KEY = "test-store-key";
    static constexpr const char* kCALLBACK_KEY = "test-callback-key";
    void SetUp() override {
        GameFixture::SetUp();
        m_sContent = Application::GeneratedResourcePath() + "/../content";
        if (!FileUtil::Exists(m_sContent + "/AOS/1/BundleData.json")) GTEST_SKIP() << "the sample content is not built";
        GameServerOptions o;
        o.dataDir = m_sDataDir + "/server";
        o.contentRoot = m_sContent;
        o.storeKey = kSTORE_KEY;
        o.callbackKey = kCALLBACK_KEY;
        server = std::make_unique<GameServer>(o);
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
        base = "http://127.0.0.1:" + std::to_string(server->Port());
        if (Font::Available()) m_Renderer.Open({true, 1, "e2e"});
        StartClient();
    }
    void TearDown() override {
        StopClient();
        if (server) server->Stop();
        GameFixture::TearDown();
    }

    std::string ClientDir() const { return m_sDataDir + "/client"; }
    // As main() does: settings, stand-ins, addresses, then the start scene.
    void StartClient() {
        Application::Configure(ClientDir(), NM_RESOURCE_DIR, "");
        Resources::ClearCache();
        Preferences::Open(ClientDir() + "/preferences.json");
        DeploymentSettings deploy;
        deploy.GAME_SERVER_URL = base;
        deploy.AUTH_SERVER_URL = authBase;
        PlatformServices::InstallStandIns({deploy.AuthBase(), {}, {}, kSTORE_KEY, kCALLBACK_KEY, {}});
        CompositionRoot::InstallLayers();
        NetworkManager::Instance()->SetBaseURL(deploy.GameAddress());
        NetworkManager::Instance()->SetContentURL(deploy.ContentAddress());
        Engine::Get().SetInputSource(&input);
        ASSERT_NE(Template::Instantiate("Scenes/Start", nullptr), nullptr);
    }
    // As the process ends: main's way out (the game leaves to the background and its last
    // saves are answered), then everything goes. Plain singletons outlive a process's scene
    // here, so they go too.
    void StopClient() {
        EXPECT_TRUE(Initialization::Leave(1 / 60.f, 30));
        Engine::Get().Reset();
        Engine::Get().SetInputSource(nullptr);
        PlatformServices::Reset();
        NetworkManager::GetHooks() = {};
        ScriptManager::GetHooks() = {};
        DataManager::DestroyInstance();
        NetworkManager::DestroyInstance();
        AchievementManager::DestroyInstance();
        AnalyticsManager::DestroyInstance();
        PushManager::DestroyInstance();
        UtilManager::DestroyInstance();
        PreferenceManager::DestroyInstance();
        YieldManager::DestroyInstance();
        EncryptManager::DestroyInstance();
        Preferences::Close();
    }

    static std::string TopName() {
        ZpLayer* top = GameManager::HasInstance() ? GameManager::Instance()->GetTopLayer() : nullptr;
        return top ? std::string(top->GetTypeName()) : std::string();
    }
    // Runs an input script to its end, a frame at a time, with real time for the server.
    void Play(const std::string& text) {
        InputScript script(input, {&TopName, [this](const std::string& name) { return Shot(name); }, {}});
        script.SetStoryHooks(ScriptAutomation::Hooks());
        ASSERT_TRUE(script.LoadText(text)) << script.Error();
        for (int frame = 0; frame < 200000; ++frame) {
            InputScript::Status s = script.Step(1 / 60.f);
            ASSERT_NE(s, InputScript::Status::Failed) << script.Error();
            if (s != InputScript::Status::Running) return;
            Frames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        FAIL() << "the script did not finish";
    }
    bool Until(const std::function<bool()>& done, double seconds = 30) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Frames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }
    bool Idle() {
        return Until([] { return DownloadManager::Instance()->QueueCount() == 0 && !DownloadManager::Instance()->IsDownloading(); });
    }
    // Saves the frame as NAME.png where screenshots are kept; false without a font.
    bool Shot(const std::string& name) {
        if (!Font::Available()) return false;
        m_Renderer.Render();
        return m_Renderer.SaveScreenshot(ShotPath(name));
    }
    // A touch on the middle of `n`, as a finger would land on it.
    void TapNode(Node* n) {
        ASSERT_NE(n, nullptr);
        Vector3 at = n->WorldPosition();
        input.Tap(Engine::Get().WorldToScreen({at.x, at.y}));
        Frames(2);
    }
    // As a player would: a freshly shown lobby takes no touch for a moment, so wait it out.
    void TapPath(const std::string& path) {
        if (path.rfind("UILobby/", 0) == 0)
            Until([] {
                UILobby* lobby = GameManager::Instance()->GetObject<UILobby>();
                return !lobby || !lobby->IsGuarded();
            }, 2);
        TapNode(InputScript::FindPath(path));
    }
    static std::string Text(const std::string& path) {
        Node* n = InputScript::FindPath(path);
        UILabel* l = n ? n->GetComponent<UILabel>() : nullptr;
        return l ? l->GetText() : std::string();
    }
    static bool Visible(const std::string& path) { return InputScript::FindPath(path) != nullptr; }

    // The first start of a fresh data folder: the content download, the Google screen backed
    // out of, a guest sign-in.
    void FirstStartAsGuest() {
        Play("until-top UIBasePopup 120\ntap UIBasePopup/Root/YesNo/BtnYes\n");
        ASSERT_TRUE(Until([] { return InputScript::FindPath("UITitle/Root/Buttons/BtnGuest") != nullptr; }));
        Play("tap UITitle/Root/Buttons/BtnGuest\nuntil-top UIBasePopup 10\ntap UIBasePopup/Root/YesNo/BtnYes\n");
        ASSERT_TRUE(Until([] { return GameManager::Instance()->HasKeyTypeName("UILobby"); }));
    }

    int Admin(std::vector<std::string> args, std::string* output = nullptr) { return RunAdmin(m_sDataDir + "/server", std::move(args), output); }
    // The player's record as the server holds it.
    Json ServerRecord() { return ServerRecordOf(m_sDataDir + "/server", FirebaseManager::Instance()->GetUUID()); }
    // Rewrites the account's record on the server, as earlier play would have left it; the
    // client reads it at its next start.
    void EditServerRecord(const std::string& uid, const std::function<void(Json&)>& edit) {
        std::string error;
        auto storage = Storage::Open("sqlite:" + m_sDataDir + "/server/nightmark.db", error, 1);
        ASSERT_TRUE(storage) << error;
        ASSERT_TRUE(storage->UpdateUser(uid, false, [&](Json& doc) {
            edit(doc);
            return true;
        }));
    }
    // A new player taken into the prologue, then the game closed: the account exists on the
    // server, ready to be given a record of earlier play. Returns its id.
    std::string NewAccountLeftAtTheStart() {
        FirstStartAsGuest();
        EXPECT_TRUE(Until([] { return ScriptManager::Instance()->IsPlay(); }, 30));
        std::string uid = FirebaseManager::Instance()->GetUUID();
        StopClient();
        return uid;
    }

    // One move of a reader going through the story: answers whatever asks (the nickname, a
    // popup, the lobby's Play, a choice), else touches the talk box. `popup` decides a popup
    // (default: yes, or confirm); a choice met again takes its next free answer.
    void ReadStep(const std::function<void()>& popup = nullptr) {
        const std::string top = TopName();
        if (!ScriptManager::HasInstance() || ScriptManager::Instance()->GetState() != ScriptManager::kSTATE::Select) m_nOpenChoice = -1;
        if (Visible("AdVideo/Root/BtnClose")) {
            // The simulated video: watched to its end, then closed for the reward.
            if (Text("AdVideo/Root/BtnClose/Label") == "닫기") TapPath("AdVideo/Root/BtnClose");
            else Frames(30);
        } else if (top == "UIInputNickName") {
            Frames(10);
            if (Visible("UIInputNickName/Root/Input")) Play("tap UIInputNickName/Root/Input\ntype 하나\nframes 2\n");
            if (Visible("UIInputNickName/Root/BtnSubmit")) TapPath("UIInputNickName/Root/BtnSubmit");
            Idle();
        } else if (top == "UIBasePopup") {
            if (popup) popup();
            else if (IsBadEndingPopup()) TapPath("UIBasePopup/Root/YesNo/BtnNo");  // no video here: start the episode again
            else if (Visible("UIBasePopup/Root/YesNo/BtnYes")) TapPath("UIBasePopup/Root/YesNo/BtnYes");
            else if (Visible("UIBasePopup/Root/BtnConfirm")) TapPath("UIBasePopup/Root/BtnConfirm");
            Idle();
        } else if (top == "UIBadEndCard") {
            Frames(50);  // its entrance, then a touch anywhere
            TapPath("UIBadEndCard/Dim");
        } else if (top == "UIShopSpecialPopup" || top == "UIReviewPopup" || top == "UIInterstitialAd") {
            Play("key back\nframes 2\n");  // not now
        } else if (top == "UILobby") {
            TapPath("UILobby/Root/BtnPlay");
        } else if (ScriptManager::HasInstance() && ScriptManager::Instance()->GetState() == ScriptManager::kSTATE::Select) {
            Choose();  // before the cut scene: a choice can open while a cut scene stays on screen
        } else if (Visible("UICutScene/Root/Texture")) {
            TapPath("UICutScene/Root/Texture");  // a cut scene waits for a touch on its picture
        } else if (top == "UIScript" || top == "UICharacter" || top == "UIBackground" || top == "UICutScene" || top == "UIScriptOption") {
            input.Tap(Engine::Get().WorldToScreen({0, -420}));
            Frames(3);
        } else {
            Frames(5);  // an entry, a fade, the caution, the credits
        }
    }
    // The bad ending's offer of a retry (with or without a video first).
    static bool IsBadEndingPopup() {
        const std::string message = Text("UIBasePopup/Root/LabelMessage");
        TextManager* t = TextManager::Instance();
        return message == t->GetBundleText(kTEXT_BAD_ENDING) || message == t->GetBundleText(kTEXT_BAD_ENDING_NO_AD);
    }
    static constexpr int kTEXT_BAD_ENDING = 51018, kTEXT_BAD_ENDING_NO_AD = 51026;
    // Reads until `done` holds; false after `seconds` of real time.
    bool ReadUntil(const std::function<bool()>& done, double seconds = 240, const std::function<void()>& popup = nullptr) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                ScriptManager* sm = ScriptManager::HasInstance() ? ScriptManager::Instance() : nullptr;
                ADD_FAILURE() << "stuck at " << TopName() << ", direction " << (sm ? sm->GetCurrentDirectionIndex() : -1) << " line "
                              << (sm ? sm->GetCurrentIndex() : -1) << " state " << (sm ? static_cast<int>(sm->GetState()) : -1);
                Shot("e2e-stuck");
                return false;
            }
            ReadStep(popup);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    void Choose() {
        UISelect* select = GameManager::Instance()->GetObject<UISelect>();
        if (!select) return Frames(2);
        ScriptManager* sm = ScriptManager::Instance();
        // One answer per showing of a choice; the next showing of the same choice takes the next.
        const int key = sm->GetCurrentDirectionIndex() * 10000 + sm->GetCurrentIndex();
        if (m_nOpenChoice != key) {
            m_nOpenChoice = key;
            m_nPick = m_Visits[key]++;
            m_nAttempts = 0;
        }
        // An answer that does not close the choice (a video that is not there) gives way to the next.
        if (++m_nAttempts % 4 == 0) ++m_nPick;
        const int visits = m_nPick;
        if (UISelectImage* image = select->SelectImage(); image && image->GetNode()->ActiveInHierarchy()) {
            if (image->IsEntering()) return Frames(2);
            if (!m_bPictureShot) m_bPictureShot = Shot("e2e-picture-choice");
            std::vector<UISelectImage::Side> free;
            for (auto side : {UISelectImage::Side::Left, UISelectImage::Side::Right})
                if (!image->PriceRoot(side) || !image->PriceRoot(side)->ActiveInHierarchy()) free.push_back(side);
            if (free.empty()) return Frames(2);
            auto side = free[static_cast<size_t>(visits) % free.size()];
            TapPath(side == UISelectImage::Side::Left ? "UISelectImage/Left" : "UISelectImage/Right");
            return Frames(2);
        }
        std::vector<UIBaseSelectSlot*> free;
        for (UIBaseSelectSlot* slot : select->Slots()) {
            if (slot->IsEntering()) return Frames(2);
            if (slot->IsTouchable() && slot->IsBought())
                free.push_back(slot);
        }
        if (free.empty()) return Frames(2);
        TapNode(free[static_cast<size_t>(visits) % free.size()]->GetNode());
        Frames(2);
    }

    std::map<int, int> m_Visits;
    int m_nOpenChoice = -1, m_nPick = 0, m_nAttempts = 0;
    bool m_bPictureShot = false;
    std::unique_ptr<GameServer> server;
    std::string base;
    std::string authBase;  // where the stand-in services go; empty = base
    ScriptedInput input;
    std::string m_sContent;
    SDLRenderer m_Renderer;
};
#endif
