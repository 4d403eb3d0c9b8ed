#pragma once
#ifdef NM_HAVE_SERVER
#include "support/AdminCommand.h"
#include "content/ContentVersionWriter.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "core/UINetworkProgress.h"
#include "core/UIToast.h"
#include "data/DataManager.h"
#include "engine/Device.h"
#include "engine/FileUtil.h"
#include "net/FirebaseManager.h"
#include "net/NetworkManager.h"
#include "platform/PlatformServices.h"
#include "support/GameServerFixture.h"
#include "support/ScriptedPlatform.h"
#include "support/StartScene.h"

#include <cstdlib>
#include <memory>
#include <sstream>

// The settings and review screens on a scene like the start scene, against a real game server
// that also serves a small content version (with a voice package). The device records the
// addresses it is asked to open; analytics events are recorded; the bundle text table and the
// review table come from the sample content.
class ConfigScreenFixture : public GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        StartClient();
        m_sPrefsPath = m_sDataDir + "/prefs.json";
        std::string error;
        ASSERT_TRUE(ContentVersionWriter::Write(m_sDataDir + "/content", 1,
                                                {{"scripts", {{"Scripts/VALUE.json", R"([{"INDEX": 8101, "VALUE": 30}])"}}},
                                                 {"voice", {{"Sound/Voice/v1.ogg", std::string(2048, 'v')}}}},
                                                &error))
            << error;
        GameServerOptions o;
        o.contentRoot = m_sDataDir + "/content";
        StartServer(o);
        ConnectClient();
        auto analytics = std::make_unique<ScriptedAnalytics>();
        m_Analytics = analytics.get();
        PlatformServices::SetAnalytics(std::move(analytics));
        auto device = std::make_unique<RecordingDevice>();
        m_Device = device.get();
        Application::SetDevice(std::move(device));
        NetworkManager::Instance()->SetContentURL(baseUrl + "/content");
        BuildStartScene();
        GameManager* gm = GameManager::Instance();
        gm->Push<UINetworkProgress>(Constants::kPREFAB_UI_NETWORK_PROGRESS);
        gm->Push<UIBasePopup>(Constants::kPREFAB_UI_POPUP);
        PoolManager::Instance()->Create<UIToast>(Constants::kPREFAB_UI_TOAST, 1);
        UtilManager::SetBundleTextLoader([](kBUNDLE, const std::string& path) {
            return FileUtil::ReadText(std::string(NM_RESOURCE_DIR "/../gamedata/") + path);
        });
        TextManager::Instance()->LoadBundleTextFile(kBUNDLE::Scripts, "Scripts/Korean/STRING_SERVER", ".json");
        DataManager::Instance()->SetValueTable({{Constants::kIVALUE_CONNECT_ACCOUNT_REWARD, 30}});
        StartUp();
    }
    void TearDown() override {
        unsetenv("NIGHTMARK_FACEBOOK_USER");
        Engine::Get().Reset();
        UtilManager::SetBundleTextLoader(nullptr);
        Application::SetDevice(std::make_unique<RecordingDevice>());
        StopClient();
        GameServerFixture::TearDown();
    }

    void SignInGuest() {
        ASSERT_NO_FATAL_FAILURE(SignInAsGuest());
        ASSERT_FALSE(FirebaseManager::Instance()->GetUUID().empty());
        DataManager::Instance()->SetValueTable({{Constants::kIVALUE_CONNECT_ACCOUNT_REWARD, 30}});
    }
    // The user record as the next start reads it from the server.
    USER_DATA ReloadUser() {
        DataManager::DestroyInstance();
        DataManager::Instance()->MutableUserData().Review = -1;  // replaced by whatever the server holds
        NetworkManager::Instance()->SignIn(kLOGIN_TYPE::Guest);
        EXPECT_TRUE(PumpUntil([] { return DataManager::Instance()->UserData().Review != -1; }));
        return DataManager::Instance()->UserData();
    }
    void Admin(std::vector<std::string> args) { ASSERT_EQ(RunAdmin(m_sDataDir + "/server", std::move(args)), 0); }

    // The screens as the top bar and the lobby open them: by type name.
    template <class T>
    T* Open(const char* typeName, const std::string& prefab) {
        GameManager::Instance()->PushTypeName(typeName, prefab);
        return dynamic_cast<T*>(GameManager::Instance()->FindTypeName(typeName));
    }
    void Close(const char* typeName) {
        GameManager::Instance()->PopTypeName(typeName);
        Frames(1);
    }
    UIBasePopup* Popup() { return GameManager::Instance()->GetObject<UIBasePopup>(); }
    bool PopupShown() { return Popup()->GetNode()->ActiveSelf(); }
    static std::string Local(int code) { return TextManager::Instance()->GetLocalText(code); }
    static std::string Bundle(int code) { return TextManager::Instance()->GetBundleText(code); }

    std::string m_sPrefsPath;
    RecordingDevice* m_Device = nullptr;
    ScriptedAnalytics* m_Analytics = nullptr;
};
#endif
