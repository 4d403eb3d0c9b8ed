// Time to download, verify and cache a whole content version through the bundle manager,
// beside curl fetching the same files from the same server, and the time of a second start
// that loads everything from the cache. Loopback only.
//   content_download [CONTENT_ROOT] [VERSION] [ROUNDS]
#include "GameServer.h"
#include "cli/Cli.h"
#include "content/BundleManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/FileUtil.h"
#include "engine/Log.h"
#include "engine/meta/RecordJson.h"
#include "net/DownloadManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;
using R = BundleManager::kRESULT_TYPE;

// Measured on the steady clock, so a change of the system time during a run cannot bend a figure.
double Seconds(Clock::time_point a) { return std::chrono::duration<double>(Clock::now() - a).count(); }

// Runs frames until the flag is set; false after a minute.
bool Until(const bool& done) {
    // The limit follows real time, while each Tick is told that 1/60 s has passed however long the
    // frame took. The flag comes in by reference, so a callback that sets it during a frame ends
    // the loop.
    auto end = Clock::now() + std::chrono::seconds(60);
    while (!done && Clock::now() < end) Engine::Get().Tick(1.0f / 60);
    // Returning the flag itself counts a success that arrives in the very last frame before the
    // limit.
    return done;
}

// One start: the bundle data, the downloads it asks for, then every load.
bool RunStart(const std::string& uri, int version, int* downloaded) {
    // Works in three phases on one callback: wait for the list, wait for the downloads, then wait
    // for the loads. True needs exactly the expected number of results and no error among them; a
    // timeout in a phase gives false.
    BundleManager* bm = BundleManager::Instance();
    bm->Initialization(uri, version);
    bool listed = false, failed = false;
    R first = R::Error;
    int results = 0;
    // The first call answers the list request and the later ones each report a package, so
    // `listed` decides which counter a result belongs to. The lambda writes to locals of this
    // function.
    bm->ReqBundleDataFromServer("BundleData.json", false, [&](R r) {
        if (!listed) {
            first = r;
            listed = true;
            return;
        }
        if (r == R::Error) failed = true;
        ++results;
    });
    if (!Until(listed) || first == R::Error) return false;
    *downloaded = bm->GetDownloadPacketCount();
    // A package to download reports twice, once fetched and once loaded; one that only needs
    // loading reports once. With 5 to download and 2 to load, the first loop below ends at 5
    // results and the second at 12.
    int expected = bm->GetDownloadPacketCount() * 2 + bm->GetLoadPacketCount();
    bm->ReqBundleDownloadFromServer(nullptr);
    bool downloadsDone = false;
    // One minute covers both loops together; the loads get what the downloads left of it.
    auto end = Clock::now() + std::chrono::seconds(60);
    while (results < *downloaded && !failed && Clock::now() < end) Engine::Get().Tick(1.0f / 60);
    bm->ReqBundleLoadFromServer(nullptr);
    while (results < expected && !failed && Clock::now() < end) Engine::Get().Tick(1.0f / 60);
    (void)downloadsDone;
    return !failed && results == expected;
}
}  // namespace

int main(int argc, char** argv) {
    std::string root = NM_CONTENT_DIR;
    int version = 1, rounds = 5;
    CLI::App app("Downloading, verifying and caching a content version through the bundle manager, beside curl.", "content_download");
    cli::Setup(app);
    app.add_option("ROOT", root, "The content root")->capture_default_str();
    app.add_option("VERSION", version, "The content version")->capture_default_str();
    app.add_option("ROUNDS", rounds, "Rounds, each from an empty cache")->capture_default_str();
    if (std::optional<int> exit = cli::Parse(app, argc, argv)) return *exit;
    // Without a round the best times would stay at their starting value of 1e9.
    rounds = std::max(1, rounds);
    std::string versionDir = FileUtil::Join(FileUtil::Join(root, "AOS"), std::to_string(version));
    // Checked before the work folder or the server exists, so a wrong argument leaves nothing to
    // clean up.
    if (!FileUtil::Exists(FileUtil::Join(versionDir, "BundleData.json"))) {
        std::fprintf(stderr, "content_download: no content version %d under %s\n", version, root.c_str());
        return 2;
    }
    Log::SetQuiet(true);
    // The process id keeps two runs at the same time apart; the removal clears what an earlier
    // process with the same id may have left.
    std::string work = (std::filesystem::temp_directory_path() / ("nm-content-bench-" + std::to_string(::getpid()))).string();
    FileUtil::Remove(work);
    GameServerOptions so;
    so.dataDir = FileUtil::Join(work, "server");
    so.contentRoot = root;
    GameServer server(so);
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "content_download: %s\n", error.c_str());
        return 1;
    }
    // The port is read after Start has succeeded. The closing slash matters, because the curl
    // command appends bare file names to this address.
    std::string base = "http://127.0.0.1:" + std::to_string(server.Port()) + "/content/AOS/" + std::to_string(version) + "/";
    Engine::Get().UseManualClock(false);

    uint64_t bytes = 0;
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(versionDir)) {
        bytes += e.file_size();
        ++files;
    }

    // Each round from an empty cache; the figures are the best of the rounds, as load on the
    // machine only ever adds time.
    double firstStart = 1e9, secondStart = 1e9, curlTime = 1e9;
    // Both flags stick: one failed round marks its line as FAILED even if later rounds succeed.
    bool ok = true, ok2 = true;
    int rc = 0, downloaded = 0, again = 0;
    for (int round = 0; round < rounds; ++round) {
        std::string client = FileUtil::Join(work, "client");
        // Deleting the client folder is what makes the next start a first one.
        FileUtil::Remove(client);
        Application::Configure(client, "", "");
        auto t0 = Clock::now();
        // RunStart stands left of && so that it still runs after an earlier failure; the other way
        // round it would be skipped and a time near zero would win as the best.
        ok = RunStart(base, version, &downloaded) && ok;
        firstStart = std::min(firstStart, Seconds(t0));
        BundleManager::Instance()->DisposeBundle();
        BundleManager::Instance()->DisposePacket();

        // The client folder stays in place here, so this start finds what the first one cached.
        // Disposing of the bundles happened outside both timings.
        auto t1 = Clock::now();
        ok2 = RunStart(base, version, &again) && ok2;
        secondStart = std::min(secondStart, Seconds(t1));
        BundleManager::Instance()->DisposeBundle();
        BundleManager::Instance()->DisposePacket();

        // curl fetching the same files, one after another, into a scratch folder.
        std::string scratch = FileUtil::Join(work, "curl");
        FileUtil::Remove(scratch);
        FileUtil::MakeDirs(scratch);
        // A single curl process receives all the files as pairs of output name and address, so its
        // start-up is paid once per round, and the command is put together before the clock
        // starts.
        std::string cmd = "cd '" + scratch + "' && curl -s --fail";
        for (const auto& e : std::filesystem::directory_iterator(versionDir))
            cmd += " -o '" + e.path().filename().string() + "' '" + base + e.path().filename().string() + "'";
        auto t2 = Clock::now();
        rc = std::system(cmd.c_str()) != 0 ? 1 : rc;
        curlTime = std::min(curlTime, Seconds(t2));
    }

    std::printf("content version %d: %d files, %.2f MiB\n", version, files, static_cast<double>(bytes) / 1048576.0);
    std::printf("first start (download %d packages, verify, cache, load): %.3f s %s\n", downloaded, firstStart, ok ? "" : "(FAILED)");
    std::printf("second start (all from the cache, %d downloads): %.3f s %s\n", again, secondStart, ok2 ? "" : "(FAILED)");
    std::printf("curl fetching the same files: %.3f s %s\n", curlTime, rc == 0 ? "" : "(curl failed)");
    // Above 1 the bundle manager is slower than curl: 0.30 s against 0.20 s prints 1.50.
    std::printf("first start / curl: %.2f (best of %d rounds)\n", firstStart / curlTime, rounds);
    Engine::Get().Reset();
    server.Stop();
    FileUtil::Remove(work);
    // A curl failure shows in the printed line but leaves the exit code alone.
    return ok && ok2 ? 0 : 1;
}
