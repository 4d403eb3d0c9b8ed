/*
 * Drives asset packages from building through download or copy, hash check and cache to the loaded
 * bundle. A request is started with a source, a package name and the expected MD5, then advanced
 * step by step until it is done or reports an error. The tests put good, damaged or hostile
 * content at one point of that path and check the error text, the failure kind and what is left in
 * the cache. Real files and a local HTTP server take part, so the cache folder is state that a
 * test must set up before it starts a request.
 */
#include "engine/AssetBundle.h"
#include "engine/FileUtil.h"
#include "engine/Md5.h"
#include "engine/PackageCache.h"
#include "engine/PackageRequest.h"
#include "support/GameFixture.h"
#include "support/TestHttpServer.h"

#include <sys/stat.h>

#include <chrono>

namespace {
// Two assets, one text and one binary. The explicit length 6 keeps the zero byte inside the
// second, where a plain C string would end after four bytes.
std::string SamplePackage() {
    return AssetBundle::Build({{"Scripts/VALUE.json", R"([{"INDEX":100,"VALUE":8}])"}, {"Textures/BG/A.png", std::string("\x89PNG\0\1", 6)}});
}

class PackageTest : public GameFixture {
protected:
    // Lets a frame pass between steps until the request is done or has an error. The ten-second
    // limit only ends the loop: a request still pending then has neither a result nor an error,
    // and the caller's expectations have to notice it.
    std::unique_ptr<AssetBundle> Run(PackageRequest& r) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!r.IsDone() && r.Error().empty() && std::chrono::steady_clock::now() < end) {
            Frames(1);
            r.Step();
        }
        return r.TakeBundle();
    }
};
}  // namespace

TEST_F(PackageTest, BuildIsDeterministicAndAssetsReadBack) {
    // Equal input must give equal bytes, since a package is known by the MD5 of its content.
    std::string a = SamplePackage(), b = SamplePackage();
    EXPECT_EQ(a, b);
    std::string error;
    auto bundle = AssetBundle::FromBytes("scripts", a, &error);
    ASSERT_TRUE(bundle) << error;
    EXPECT_EQ(bundle->LoadText("Scripts/VALUE.json"), R"([{"INDEX":100,"VALUE":8}])");
    EXPECT_EQ(bundle->LoadAsset("Textures/BG/A.png")->size(), 6u);
    EXPECT_FALSE(bundle->LoadAsset("Scripts/NONE.json"));
    EXPECT_EQ(bundle->AssetPaths().size(), 2u);
}

TEST_F(PackageTest, DamagedPackagesAreRefusedNeverCrash) {
    std::string good = SamplePackage();
    std::string bumpedCount = good;
    // Byte 8 starts the asset count, after four bytes of magic and four of version. The package
    // then claims far more assets than its index holds.
    bumpedCount[8] = '\x7f';
    std::string badOffset = good;
    // The sum walks the layout: 12 header bytes, 2 for the path length, 18 for
    // "Scripts/VALUE.json", then the last of the 8 offset bytes, which is index 39. Renaming the
    // first asset in SamplePackage moves this position.
    badOffset[12 + 2 + 18 + 7] = '\x7f';  // high byte of the first asset's offset
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"wrong magic", "XXXX" + good.substr(4)},
        {"truncated index", good.substr(0, 20)},
        {"truncated data", good.substr(0, good.size() - 3)},
        {"huge count", bumpedCount},
        {"offset past end", badOffset},
        {"future version", good.substr(0, 4) + std::string("\x02\0\0\0", 4) + good.substr(8)},
    };
    // A refusal needs both a null bundle and a filled-in reason.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(AssetBundle::FromBytes("x", c.bytes, &error), nullptr) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // Every truncation of a good package is refused or reads back within bounds.
    for (size_t n = 0; n < good.size(); ++n) {
        // The error argument may be null when the caller does not want the reason.
        auto b = AssetBundle::FromBytes("x", good.substr(0, n), nullptr);
        if (b)
            for (const auto& p : b->AssetPaths()) EXPECT_TRUE(b->LoadAsset(p));
    }
}

TEST_F(PackageTest, LocalSourceIsVerifiedCachedAndLoaded) {
    std::string pkg = SamplePackage();
    std::string src = m_sDataDir + "/src-scripts";
    FileUtil::WriteAtomic(src, pkg);
    std::string hash = Md5::Of(pkg);
    auto r = PackageRequest::Start(src, "scripts", hash, true);
    auto bundle = Run(*r);
    ASSERT_TRUE(bundle) << r->Error();
    EXPECT_TRUE(PackageCache::IsCached("scripts", hash));
    EXPECT_TRUE(bundle->Contains("Scripts/VALUE.json"));

    // A wrong hash never enters the cache.
    auto bad = PackageRequest::Start(src, "atlas", std::string(32, '0'), true);
    // The expected hash has the right length, so the request gets as far as comparing content, as
    // the error text confirms.
    Run(*bad);
    EXPECT_NE(bad->Error().find("does not match"), std::string::npos) << bad->Error();
    EXPECT_FALSE(PackageCache::IsCached("atlas", std::string(32, '0')));
}

TEST_F(PackageTest, DamagedCacheFileIsDroppedAndReported) {
    std::string pkg = SamplePackage();
    std::string hash = Md5::Of(pkg);
    FileUtil::MakeDirs(PackageCache::Root() + "/scripts");
    std::string damaged = pkg;
    // Flipping bits in the last byte keeps the size and the index intact, so only a check of the
    // content can find the damage.
    damaged[damaged.size() - 1] ^= 0x55;
    FileUtil::WriteAtomic(PackageCache::PathFor("scripts", hash), damaged);
    // The source does not exist, so the outcome has to come from the cached file. DamagedCache
    // rather than Transfer shows that the cache was looked at first, and the bad file is gone
    // afterwards so that it cannot fail the next request too.
    auto r = PackageRequest::Start("/nonexistent", "scripts", hash, true);
    EXPECT_EQ(Run(*r), nullptr);
    EXPECT_NE(r->Error().find("damaged"), std::string::npos);
    EXPECT_EQ(r->FailureKind(), PackageRequest::Failure::DamagedCache);
    EXPECT_FALSE(PackageCache::IsCached("scripts", hash));
}

TEST_F(PackageTest, UnsafeNamesAndHashesAreRefused) {
    for (std::string name : {"../escape", "Scripts", "", "a/b", ".."}) {
        auto r = PackageRequest::Start("http://127.0.0.1:1/x", name, std::string(32, 'a'), false);
        Run(*r);
        EXPECT_FALSE(r->Error().empty()) << name;
    }
    // The path is padded to 32 characters, the length of an MD5 in hex, so a check of the length
    // alone would let it through.
    auto r = PackageRequest::Start("http://127.0.0.1:1/x", "scripts", "../../etc/passwd0000000000000000", false);
    Run(*r);
    EXPECT_FALSE(r->Error().empty());
}

TEST_F(PackageTest, InterruptedDownloadResumesWithRange) {
    std::string pkg = SamplePackage();
    std::string hash = Md5::Of(pkg);
    TestHttpServer http;
    std::vector<std::string> ranges;
    http.server.Get("/scripts", [&](const httplib::Request& req, httplib::Response& res) {
        ranges.push_back(req.get_header_value("Range"));
        res.set_content(pkg, "application/octet-stream");  // the server library answers the range
    });
    http.Start();
    // The first half arrived in an earlier run.
    FileUtil::MakeDirs(PackageCache::Root() + "/scripts");
    // Unfinished downloads live beside the final path with ".part" added. The file has to be there
    // before the request starts, because its size decides where the transfer goes on.
    FileUtil::WriteAtomic(PackageCache::PathFor("scripts", hash) + ".part", pkg.substr(0, pkg.size() / 2));
    auto r = PackageRequest::Start(http.Url("/scripts"), "scripts", hash, false);
    Run(*r);
    EXPECT_TRUE(r->IsDone()) << r->Error();
    // One request for the open range from the half point means that nothing was fetched twice. The
    // hash of the finished file then proves that both halves were joined at the right byte.
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0], "bytes=" + std::to_string(pkg.size() / 2) + "-");
    EXPECT_EQ(Md5::OfFile(PackageCache::PathFor("scripts", hash)), hash);
}

// What can stand where a cached package or the cache folder should be: each ends at once with
// a failure of its own kind and a reason, never a hang (a FIFO blocks a plain open for ever).
TEST_F(PackageTest, CacheFaultsAreToldApartFromTransferFaults) {
    using F = PackageRequest::Failure;
    std::string pkg = SamplePackage();
    std::string hash = Md5::Of(pkg);
    std::string src = m_sDataDir + "/scripts.pkg";
    FileUtil::WriteAtomic(src, pkg);
    std::string cached = PackageCache::PathFor("scripts", hash);
    FileUtil::MakeDirs(PackageCache::Root() + "/scripts");
    // The FIFO takes the exact path of the cached package, so the request meets it before it turns
    // to the source, which is good here.
    ASSERT_EQ(::mkfifo(cached.c_str(), 0600), 0);
    auto fifo = PackageRequest::Start(src, "scripts", hash, true);
    Run(*fifo);
    EXPECT_EQ(fifo->FailureKind(), F::DamagedCache);
    EXPECT_NE(fifo->Error().find("not a regular file"), std::string::npos) << fifo->Error();
    EXPECT_FALSE(FileUtil::Exists(cached));

    // The cache folder is a plain file: nothing can be stored, and the reason names it.
    std::string root = PackageCache::Root();
    // The folder has to go before a file can take its name. It is put back further down, since the
    // last request needs a working cache to reach the hash comparison.
    FileUtil::Remove(root);
    ASSERT_TRUE(FileUtil::WriteAtomic(root, "not a folder"));
    EXPECT_FALSE(PackageCache::Problem().empty());
    auto blocked = PackageRequest::Start(src, "scripts", hash, true);
    Run(*blocked);
    EXPECT_EQ(blocked->FailureKind(), F::CacheUnwritable);
    EXPECT_NE(blocked->Error().find(root), std::string::npos) << blocked->Error();
    FileUtil::Remove(root);
    ASSERT_TRUE(FileUtil::MakeDirs(root));
    EXPECT_TRUE(PackageCache::Problem().empty());

    // A source that does not match its hash is the source's fault.
    auto wrong = PackageRequest::Start(src, "scripts", std::string(32, '0'), true);
    Run(*wrong);
    EXPECT_EQ(wrong->FailureKind(), F::Transfer);
}

// The size the content data gives caps the download, so an answer that never ends stops at it
// instead of filling the disk; the part received is not kept for a resume.
TEST_F(PackageTest, DownloadLongerThanAnnouncedIsRefused) {
    std::string pkg = SamplePackage();
    std::string hash = Md5::Of(pkg);
    TestHttpServer http;
    http.server.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
        // A chunked answer announces no length, so the excess can only be noticed while bytes
        // arrive.
        res.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
            static const std::string block(64 * 1024, 'x');
            return sink.write(block.data(), block.size());
        });
    });
    http.server.Get("/scripts", [&](const httplib::Request&, httplib::Response& res) { res.set_content(pkg, "application/octet-stream"); });
    http.Start();
    // The cap is 1 << 20 bytes, or 1048576. Sixteen blocks of 64 KiB reach it exactly and the
    // seventeenth goes past it.
    auto endless = PackageRequest::Start(http.Url("/endless"), "scripts", hash, false, 1 << 20);
    Run(*endless);
    EXPECT_EQ(endless->FailureKind(), PackageRequest::Failure::Transfer);
    EXPECT_NE(endless->Error().find("larger than"), std::string::npos) << endless->Error();
    EXPECT_FALSE(FileUtil::Exists(PackageCache::PathFor("scripts", hash) + ".part"));
    // A package of exactly the announced size passes: the cap is inclusive.
    auto exact = PackageRequest::Start(http.Url("/scripts"), "scripts", hash, true, static_cast<int64_t>(pkg.size()));
    ASSERT_TRUE(Run(*exact)) << exact->Error();
    EXPECT_TRUE(PackageCache::IsCached("scripts", hash));
}
