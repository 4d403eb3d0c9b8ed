#include "content/BundleManager.h"
#include "content/ContentVersionWriter.h"
#include "content/UIValidClient.h"
#include "core/GameManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "core/UINetworkProgress.h"
#include "data/DataManager.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "net/NetworkManager.h"
#include "support/GameServerFixture.h"

#include <chrono>
#include <thread>

namespace {
class UIValidClientTest : public GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        StartClient();
        std::string error;
        ASSERT_TRUE(ContentVersionWriter::Write(m_sDataDir + "/content", 1,
                                                {{"scripts", {{"Scripts/VALUE.json", "[]"}}},
                                                 {"voice", {{"Sound/Voice/v1.ogg", std::string(2048, 'v')}}},
                                                 {"bg", {{"Textures/BG/A.png", "png"}}}},
                                                &error))
            << error;
        GameServerOptions o;
        o.contentRoot = m_sDataDir + "/content";
        StartServer(o);
        std::string base = baseUrl;
        NetworkManager::Instance()->SetBaseURL(base + "/game");
        NetworkManager::Instance()->SetContentURL(base + "/content");
        Node::Create("UI Root")->SetTag("UIRoot");
        GameManager* gm = GameManager::Instance();
        gm->SetUIRootTag(kTAG::UIRoot);
        gm->Push<UINetworkProgress>(Constants::kPREFAB_UI_NETWORK_PROGRESS);
        gm->Push<UIBasePopup>(Constants::kPREFAB_UI_POPUP);
        TextManager::Instance()->LoadLocalTextFile("Scripts/Korean", "STRING_LOCAL");
    }
    void TearDown() override {
        Engine::Get().Reset();
        DataManager::DestroyInstance();
        NetworkManager::DestroyInstance();
        GameServerFixture::TearDown();
    }
    UIBasePopup* Popup() { return GameManager::Instance()->GetObject<UIBasePopup>(); }
    bool PopupShown() { return Popup()->GetNode()->ActiveSelf(); }
    void Start() {
        GameManager::Instance()->Push<UIValidClient>(Constants::kPREFAB_UI_VALID_CLIENT);
        GameManager::Instance()->Notify<UIValidClient>(UIValidClient::kNOTIFY::DownloadAll);
    }
    bool Closed() { return !GameManager::Instance()->HasKey<UIValidClient>(); }
};
}  // namespace

TEST_F(UIValidClientTest, FirstStartAsksAboutVoiceThenDownloadsTheRestAndCloses) {
    Start();
    ASSERT_TRUE(Until([&] { return PopupShown(); }));
    EXPECT_TRUE(Popup()->IsYesNoShown());
    std::string size = BundleManager::Instance()->GetDownloadSizeToString();  // counted with the voice package
    EXPECT_NE(Popup()->MessageLabel()->GetText().find(size), std::string::npos);
    Popup()->OnBtnNo();  // no voice
    EXPECT_EQ(DataManager::Instance()->ConfigData().VoiceDownload, kVOICE_DOWNLOAD::NotDownload);
    ASSERT_TRUE(Until([&] { return Closed(); }));
    EXPECT_EQ(DataManager::Instance()->ConfigData().BUNDLE_VERSION, 1);
    EXPECT_TRUE(BundleManager::Instance()->GetBundle("scripts"));
    EXPECT_TRUE(BundleManager::Instance()->GetBundle("bg"));
    EXPECT_FALSE(BundleManager::Instance()->GetBundle("voice"));
    Frames(1);
    EXPECT_FALSE(GameManager::Instance()->IsActive<UINetworkProgress>());
}

TEST_F(UIValidClientTest, LaterStartWithEverythingCachedGoesStraightToLoading) {
    Start();
    ASSERT_TRUE(Until([&] { return PopupShown(); }));
    Popup()->OnBtnYes();  // with voice
    ASSERT_TRUE(Until([&] { return Closed(); }));
    BundleManager::Instance()->DisposeObject();
    Frames(1);
    Start();
    ASSERT_TRUE(Until([&] { return Closed(); }));
    EXPECT_FALSE(PopupShown());
    EXPECT_TRUE(BundleManager::Instance()->GetBundle("voice"));
}

TEST_F(UIValidClientTest, ContentVersionOfThisClient) {
    ASSERT_TRUE(DataManager::Instance()->SetServerData(
        R"({"DT": 1, "PLATFORM_DATA": {"AOS": {"VERSION": {"a": {"VERSION_CODE": 13, "BUNDLE_VERSION": 2}, "b": {"VERSION_CODE": 14, "BUNDLE_VERSION": 5}}}}})"));
    EXPECT_EQ(UIValidClient::GetBundleVersion(), 5);
    ASSERT_TRUE(DataManager::Instance()->SetServerData(R"({"DT": 1, "PLATFORM_DATA": {"AOS": {"VERSION": []}}})"));
    EXPECT_EQ(UIValidClient::GetBundleVersion(), 0);
}
