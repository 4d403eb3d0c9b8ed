/*
 * Runs BundleManager against a small content version that is written to the test's data folder and
 * served by a local HTTP server. The steps have a fixed order: the data request sorts packages
 * into a download list and a load list, the download fills the disk cache, and the load opens the
 * packages from it. The callback handed to the data request also receives the results of the later
 * two steps, so the tests read one shared log and clear it between phases. Later tests prepare the
 * cache, damage the served files or switch to local files to reach the other results.
 */
#include "content/BundleManager.h"
#include "content/ContentVersionWriter.h"
#include "engine/AssetBundleManifest.h"
#include "engine/FileUtil.h"
#include "engine/PackageCache.h"
#include "net/DownloadManager.h"
#include "support/GameFixture.h"
#include "support/TestHttpServer.h"

#include <chrono>

namespace {
using R = BundleManager::kRESULT_TYPE;

// The log is a member because BundleManager keeps the callback after the data request returns and
// calls it again while downloading and loading.
class BundleManagerTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        content = m_sDataDir + "/content";
        packages = {
            {"scripts", {{"Scripts/VALUE.json", R"([{"INDEX":100,"VALUE":8}])"}}},
            {"voice", {{"Sound/Voice/v001.ogg", std::string(300000, 'v')}}},
            {"bg", {{"Textures/BG/ROOF.png", std::string(1200000, 'b')}}},
        };
        std::string error;
        // The version is written before the mount, since the server refuses to mount a folder that
        // does not exist. The files land in content/AOS/3, which the address below reaches as
        // /content/AOS/3.
        ASSERT_TRUE(ContentVersionWriter::Write(content, 3, packages, &error)) << error;
        http.server.set_mount_point("/content", content);
        http.Start();
        bm = BundleManager::Instance();
        bm->Initialization(http.Url("/content/AOS/3"), 3);
    }
    // Steps frames until the condition holds or the wall-clock limit passes. A timeout is not
    // reported here; it shows up in the expectations that follow the call. The short sleep gives
    // work outside the frame loop time to finish.
    void Until(const std::function<bool()>& done, double seconds = 10) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
    // Both conditions are needed: the queue can already be empty while its last request is still
    // running.
    void RunIdle() {
        Until([] { return DownloadManager::Instance()->QueueCount() == 0 && !DownloadManager::Instance()->IsDownloading(); });
    }
    // Returns the whole log, not just this request's results, so a test that has logged something
    // before must clear it first to compare against a single result.
    std::vector<R> RequestData(bool onlyNonCache = false) {
        std::vector<R> results;
        bm->ReqBundleDataFromServer("BundleData.json", onlyNonCache, [this](R r) { log.push_back(r); });
        RunIdle();
        return log;
    }
    // The load starts after the download queue has drained, because freshly downloaded packages
    // are loaded from the cache.
    void DownloadAndLoadAll() {
        bm->ReqBundleDownloadFromServer([](float) {});
        RunIdle();
        bm->ReqBundleLoadFromServer([](float) {});
        RunIdle();
    }
    std::string content;
    ContentVersionWriter::Packages packages;
    TestHttpServer http;
    BundleManager* bm = nullptr;
    std::vector<R> log;
};
}  // namespace

TEST_F(BundleManagerTest, FirstRunDownloadsEverythingThenLoadsIt) {
    EXPECT_EQ(RequestData(), std::vector<R>{R::NeedToAll});
    EXPECT_EQ(bm->GetDownloadPacketCount(), 3);
    EXPECT_EQ(bm->GetLoadPacketCount(), 0);
    double bytes = 0;
    // Adds up the byte sizes from the bundle data and formats them as the manager should, in units
    // of 1048576 bytes with two decimals: 1572864 bytes would read "1.50".
    for (const auto& [n, s] : bm->GetBundleData().BUNDLE_SIZE) bytes += s;
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.2f", bytes / 1048576.0);
    EXPECT_EQ(bm->GetDownloadSizeToString(), expected);
    EXPECT_TRUE(FileUtil::Exists(m_sDataDir + "/3/manifest"));  // the manifest address file
    EXPECT_EQ(*FileUtil::ReadText(m_sDataDir + "/3/manifest"), bm->GetURI() + "manifest");

    log.clear();
    DownloadAndLoadAll();
    // Three packages report once when downloaded and once when loaded, which makes six results.
    EXPECT_EQ(log, std::vector<R>(6, R::ProceedToTheNext));
    EXPECT_EQ(bm->LoadBundleObject("scripts", "Scripts/VALUE.json"), R"([{"INDEX":100,"VALUE":8}])");
    EXPECT_FALSE(bm->LoadBundleObject("Scripts", "Scripts/VALUE.json"));  // names are exact
    EXPECT_FALSE(bm->LoadBundleObject("scripts", "Scripts/NONE.json"));
    // The static registry of AssetBundle and the manager must hand out the same object, not two
    // copies of the package.
    EXPECT_EQ(AssetBundle::GetLoaded("bg"), bm->GetBundle("bg"));
}

TEST_F(BundleManagerTest, SecondRunFindsEverythingCached) {
    RequestData();
    DownloadAndLoadAll();
    // Drops the loaded packages from memory but leaves the cached files, which is the state a
    // restarted client finds.
    bm->DisposeBundle();
    log.clear();
    EXPECT_EQ(RequestData(), std::vector<R>{R::None});
    EXPECT_EQ(bm->GetDownloadPacketCount(), 0);
    EXPECT_EQ(bm->GetLoadPacketCount(), 3);
    // Empties the load list of three, so the zero below belongs to the second request.
    bm->DisposePacket();
    log.clear();
    EXPECT_EQ(RequestData(true), std::vector<R>{R::None});  // only uncached: nothing at all
    EXPECT_EQ(bm->GetLoadPacketCount(), 0);
}

TEST_F(BundleManagerTest, PartlyCachedRunAndVoiceLeftOut) {
    std::string error;
    std::string scriptsHash;
    {
        // The manifest is a package too, with its text stored under AssetBundleManifest. The hash
        // is needed because a cached file's path is built from the package name and its hash.
        auto m = AssetBundleManifest::Parse(*AssetBundle::FromFile("m", content + "/AOS/3/manifest", &error)->LoadText("AssetBundleManifest"));
        scriptsHash = *m->HashOf("scripts");
    }
    FileUtil::MakeDirs(PackageCache::Root() + "/scripts");
    // Copying the served file into place imitates an earlier download. One of three packages is
    // now cached, so the answer is NeedToPart with two left to fetch.
    std::filesystem::copy_file(content + "/AOS/3/scripts", PackageCache::PathFor("scripts", scriptsHash));
    EXPECT_EQ(RequestData(), std::vector<R>{R::NeedToPart});
    EXPECT_EQ(bm->GetDownloadBundleNames(), (std::vector<std::string>{"bg", "voice"}));  // in manifest order
    // Taking voice off the download list must not touch the load list, which still holds the
    // cached scripts package.
    bm->RemoveDownloadBundle(kBUNDLE::Voice);
    EXPECT_EQ(bm->GetDownloadBundleNames(), std::vector<std::string>{"bg"});
    EXPECT_EQ(bm->GetLoadPacketCount(), 1);
}

TEST_F(BundleManagerTest, DamagedPackageEndsTheRunWithOneErrorAndClearsItsCache) {
    RequestData();
    // The server now holds a corrupted copy of the package that the manifest describes.
    std::string pkg = *FileUtil::ReadText(content + "/AOS/3/voice");
    // Flipping one bit in the middle keeps the length the same, so the damage can be noticed from
    // the content but not from the size.
    pkg[pkg.size() / 2] ^= 1;
    FileUtil::WriteAtomic(content + "/AOS/3/voice", pkg);
    log.clear();
    DownloadAndLoadAll();
    // ASSERT stops the test here, because calling back() on an empty vector is undefined.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), R::Error);
    // The helper still asks for the load after the failed download, and that must not add a second
    // Error.
    EXPECT_EQ(std::count(log.begin(), log.end(), R::Error), 1);
    EXPECT_FALSE(FileUtil::Exists(PackageCache::Root() + "/voice"));
}

TEST_F(BundleManagerTest, BadBundleDataGivesError) {
    // The cases fail at different depths: text that is not JSON, a manifest name that climbs out
    // of its folder, and valid JSON without the hash.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"garbage", "\xff\xfe not json"},
        {"unsafe manifest name", R"({"MANIFEST_NAME": "../../evil", "HASH": "00000000000000000000000000000000"})"},
        {"missing hash", R"({"MANIFEST_NAME": "manifest"})"},
    };
    for (const auto& c : cases) {
        // Overwrites the file in the served folder, so the next request receives the bad text
        // without restarting the server.
        FileUtil::WriteAtomic(content + "/AOS/3/BundleData.json", c.text);
        log.clear();
        EXPECT_EQ(RequestData(), std::vector<R>{R::Error}) << c.name;
    }
    EXPECT_FALSE(FileUtil::Exists(m_sDataDir + "/evil"));
    // Nothing is expected to listen on this port, so the connection itself fails. The caller sees
    // the same Error as for bad data.
    bm->Initialization("http://127.0.0.1:1/nothing", 3);
    log.clear();
    EXPECT_EQ(RequestData(), std::vector<R>{R::Error});
}

TEST_F(BundleManagerTest, AddressesGetATrailingSlashAndOldVersionsAreCleared) {
    bm->Initialization("http://x/AOS/3", 3);
    EXPECT_EQ(bm->GetURI(), "http://x/AOS/3/");
    // An empty address stays empty; adding the slash would turn it into "/", which looks like a
    // real path.
    bm->Initialization("", 3);
    EXPECT_EQ(bm->GetURI(), "");
    FileUtil::WriteAtomic(m_sDataDir + "/2/manifest", "old");
    bm->ClearCache(2);
    bm->ClearCache(0);
    EXPECT_FALSE(FileUtil::Exists(m_sDataDir + "/2"));
}

TEST_F(BundleManagerTest, LocalModeReadsTheSameLayoutFromStreamingAssets) {
    // The third argument is the streaming assets folder. It points straight at the version folder,
    // so BundleData.json lies at its root.
    Application::Configure(m_sDataDir, NM_TEST_RESOURCES, content + "/AOS/3");
    bm->ReqBundleDataFromLocal("BundleData.json", false, [this](R r) { log.push_back(r); });
    Until([this] { return !log.empty(); });
    ASSERT_EQ(log, std::vector<R>{R::NeedToAll});
    log.clear();
    std::vector<float> progress;
    bm->ReqBundleDownloadFromLocal([&](float p) { progress.push_back(p); });
    // The local calls are followed by counting results: three for the download, then six in total,
    // because the log is not cleared between the two steps.
    Until([this] { return log.size() == 3; });
    // A null progress callback is accepted; the results still arrive through the log.
    bm->ReqBundleLoadFromLocal(nullptr);
    Until([this] { return log.size() == 6; });
    EXPECT_EQ(log, std::vector<R>(6, R::ProceedToTheNext));
    EXPECT_FALSE(progress.empty());
    EXPECT_TRUE(bm->LoadBundleObject("voice", "Sound/Voice/v001.ogg"));

    log.clear();
    // This folder holds no BundleData.json, so the local request must report Error instead of
    // leaving the caller waiting.
    Application::Configure(m_sDataDir, NM_TEST_RESOURCES, m_sDataDir + "/empty");
    bm->ReqBundleDataFromLocal("BundleData.json", false, [this](R r) { log.push_back(r); });
    Until([this] { return !log.empty(); });
    EXPECT_EQ(log, std::vector<R>{R::Error});
}
