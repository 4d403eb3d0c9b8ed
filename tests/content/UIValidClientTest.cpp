#include "content/BundleManager.h"
#include "content/ContentVersionWriter.h"
#include "content/UIValidClient.h"
#include "core/DeploymentSettings.h"
#include "core/GameManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "core/UINetworkProgress.h"
#include "data/DataManager.h"
#include "engine/FileUtil.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/PackageCache.h"
#include "engine/ui/UILabel.h"
#include "net/DownloadManager.h"
#include "net/NetworkManager.h"
#include "support/GameServerFixture.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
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
    std::string Message() { return Popup()->MessageLabel()->GetText(); }
    static std::string Local(int code) { return TextManager::Instance()->GetLocalText(code); }
    // The first start, with voice, to its end: everything cached.
    void DownloadEverything() {
        Start();
        ASSERT_TRUE(Until([&] { return PopupShown(); }));
        Popup()->OnBtnYes();
        ASSERT_TRUE(Until([&] { return Closed(); }));
        BundleManager::Instance()->DisposeObject();
        Frames(1);
    }
    static std::string CachedFile(const std::string& package) {
        for (const auto& e : std::filesystem::directory_iterator(PackageCache::Root() + "/" + package))
            if (e.path().extension() != ".part") return e.path().string();
        return {};
    }
};

// Log lines of a run, for the reasons the player is not shown.
class LogLines {
public:
    LogLines() {
        m_Old = Log::SetSink([this](Log::Level, const std::string& line) { lines.push_back(line); });
    }
    ~LogLines() { Log::SetSink(m_Old); }
    bool Has(const std::string& a, const std::string& b) const {
        for (const auto& l : lines)
            if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    Log::Sink m_Old;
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

// A fault of the device is not the network's: a damaged cached package (garbage, or a FIFO
// that a plain open would wait on for ever) is named as such, logged with the request's own
// words, and downloaded again after the confirm.
TEST_F(UIValidClientTest, DamagedCachedPackageSaysSoAndComesAgain) {
    DownloadEverything();
    for (bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "fifo" : "garbage");
        std::string cached = CachedFile("scripts");
        ASSERT_FALSE(cached.empty());
        FileUtil::Remove(cached);
        if (fifo) ASSERT_EQ(::mkfifo(cached.c_str(), 0600), 0);
        else ASSERT_TRUE(FileUtil::WriteAtomic(cached, "not a package"));
        LogLines log;
        Start();
        ASSERT_TRUE(Until([&] { return PopupShown(); }));
        EXPECT_EQ(Message(), Local(UIValidClient::kTEXT_DAMAGED_CONTENT));
        EXPECT_TRUE(log.Has("scripts", fifo ? "not a regular file" : "damaged"));
        Popup()->OnBtnConfirm();
        ASSERT_TRUE(Until([&] { return PopupShown() && Popup()->IsYesNoShown(); }));  // the download question
        Popup()->OnBtnYes();
        ASSERT_TRUE(Until([&] { return Closed(); }));
        EXPECT_TRUE(BundleManager::Instance()->GetBundle("scripts"));
        BundleManager::Instance()->DisposeObject();
        Frames(1);
    }
}

// A cache folder that cannot be written (a plain file in its place) says so and is checked
// again before any retry, instead of asking the server again and again.
TEST_F(UIValidClientTest, UnusableCacheFolderSaysSoAndIsCheckedBeforeARetry) {
    std::string root = PackageCache::Root();
    FileUtil::Remove(root);
    ASSERT_TRUE(FileUtil::WriteAtomic(root, "a plain file"));
    LogLines log;
    Start();
    ASSERT_TRUE(Until([&] { return PopupShown(); }));
    EXPECT_EQ(Message(), Local(UIValidClient::kTEXT_CACHE_UNWRITABLE));
    EXPECT_TRUE(log.Has(root, "not a folder"));
    log.lines.clear();
    Popup()->OnBtnConfirm();
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(Message(), Local(UIValidClient::kTEXT_CACHE_UNWRITABLE));
    EXPECT_EQ(DownloadManager::Instance()->QueueCount(), 0u);
    EXPECT_TRUE(log.Has(root, "not a folder"));
    FileUtil::Remove(root);
    Popup()->OnBtnConfirm();  // usable again: the run goes on
    ASSERT_TRUE(Until([&] { return PopupShown() && Popup()->IsYesNoShown(); }));
    EXPECT_NE(Message(), Local(UIValidClient::kTEXT_CACHE_UNWRITABLE));
}

// The content address is a base address like the game server's: given as the bare host, the
// client adds "/content" and finds the content version (it used to ask for /AOS/... there and
// get 404 for ever). The other forms of the rule are DeploymentSettingsTest's.
TEST_F(UIValidClientTest, ContentAddressIsABaseAddressLikeTheGameServers) {
    DeploymentSettings deploy;
    deploy.GAME_SERVER_URL = baseUrl;
    deploy.CONTENT_SERVER_URL = baseUrl;
    NetworkManager::Instance()->SetBaseURL(deploy.GameAddress());
    NetworkManager::Instance()->SetContentURL(deploy.ContentAddress());
    Start();
    ASSERT_TRUE(Until([&] { return PopupShown(); }));
    EXPECT_TRUE(Popup()->IsYesNoShown());  // the download question, not a failure
    Popup()->OnBtnYes();
    ASSERT_TRUE(Until([&] { return Closed(); }));
    EXPECT_TRUE(BundleManager::Instance()->GetBundle("scripts"));
}
