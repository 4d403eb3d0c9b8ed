/*
 * Takes a content version from its data file to packages held in memory. ReqBundleDataFromServer
 * or ReqBundleDataFromLocal reads the data file, ResBundleData checks it and fetches the manifest,
 * and ResManifest sorts the packages into m_DownloadPacket and m_LoadPacket. The caller then
 * starts the downloads, whose packages join m_LoadPacket, and after them the loads, which end in
 * m_DicBundle. Results go out through m_ResultAction; an error empties it, which ends the run. The
 * calls must come in that order, with Initialization before a server run.
 */
#include "content/BundleManager.h"

#include "core/ExtensionManager.h"
#include "engine/Application.h"
#include "engine/AssetBundleManifest.h"
#include "engine/Engine.h"
#include "engine/FileUtil.h"
#include "engine/Log.h"
#include "engine/PackageCache.h"
#include "engine/meta/RecordText.h"
#include "net/DownloadFilePacket.h"
#include "net/DownloadManager.h"

#include <cstdio>

namespace {
// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char above 127 can have.
std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

// Server addresses are made by plain concatenation, so the closing slash is ensured here once. The
// version names the local folder in ManifestInfoPath.
void BundleManager::Initialization(std::string _uri, int _bundleVersion) {
    m_sURI = ExtensionManager::AppendLastSlash(_uri);
    m_nBundleVersion = _bundleVersion;
}

// autoRelease picks the route of the answer: false is the manifest and goes to ResManifest, true
// is a content package and goes to ResDownload. The packet may outlive the manager, so the
// callback holds a Ref and drops the answer when the manager is gone.
std::unique_ptr<DownloadBundlePacket> BundleManager::MakeDownload(const std::string& name, const std::string& address,
                                                                  const std::string& hash, bool autoRelease) {
    Ref<BundleManager> self(this);
    auto packet = std::make_unique<DownloadBundlePacket>(
        name, address, hash, autoRelease,
        [self, autoRelease](const PackageFault& fault, const std::string& n, const std::string& url, const std::string& h,
                            std::unique_ptr<AssetBundle> b) {
            BundleManager* bm = self.Get();
            if (!bm) return;
            // Noted before the result is passed on, so that GetLastFailure already has the reason
            // when the caller receives Error.
            if (fault) bm->NoteFault(n, fault);
            if (!autoRelease) bm->ResManifest(static_cast<bool>(fault), std::move(b));
            else bm->ResDownload(static_cast<bool>(fault), n, url, h, std::move(b));
        });
    packet->SetExpectedBytes(ExpectedBytes(name));
    return packet;
}

std::unique_ptr<AssetBundleLoadPacket> BundleManager::MakeLoad(const std::string& name, const std::string& address, const std::string& hash,
                                                               std::unique_ptr<AssetBundle> received) {
    Ref<BundleManager> self(this);
    auto packet = std::make_unique<AssetBundleLoadPacket>(name, address, hash, false,
                                                          [self](const PackageFault& fault, const std::string& n, std::unique_ptr<AssetBundle> b) {
                                                              BundleManager* bm = self.Get();
                                                              if (!bm) return;
                                                              if (fault) bm->NoteFault(n, fault);
                                                              bm->ResLoad(static_cast<bool>(fault), n, std::move(b));
                                                          });
    packet->SetExpectedBytes(ExpectedBytes(name));
    packet->SetReceived(std::move(received));
    return packet;
}

// Turns the listed size, a double, into whole bytes, or 0 for unknown. The negated test also turns
// away NaN, and the upper bound keeps the cast within int64_t: 2048.0 gives 2048, while -1 or 1e16
// gives 0.
int64_t BundleManager::ExpectedBytes(const std::string& name) const {
    auto it = m_BundleData.BUNDLE_SIZE.find(name);
    if (it == m_BundleData.BUNDLE_SIZE.end() || !(it->second > 0) || it->second > 9.0e15) return 0;
    return static_cast<int64_t>(it->second);
}

void BundleManager::NoteFault(const std::string& name, const PackageFault& fault) {
    Log::Warning("BundleManager", "package " + name + ": " + fault.error);
    // The first fault of a run is what the player is told about.
    if (m_eLastFailure == PackageRequest::Failure::None) m_eLastFailure = fault.kind;
}

// Starts a new run: failure, filter and callback are replaced before the request is queued, since
// its answer uses them.
void BundleManager::ReqBundleDataFromServer(const std::string& _fileName, bool _onlyNonCacheBundle, ResultCallback _callback) {
    m_bLocal = false;
    m_eLastFailure = PackageRequest::Failure::None;
    m_IsOnlyNoneCacheBundle = _onlyNonCacheBundle;
    m_ResultAction = std::move(_callback);
    std::string address = m_sURI + _fileName;
    Ref<BundleManager> self(this);
    auto packet = std::make_unique<DownloadFilePacket>([self, address](const std::string& error, const std::vector<uint8_t>& buf) {
        BundleManager* bm = self.Get();
        if (!bm) return;
        if (!error.empty()) {
            Log::Warning("BundleManager::ReqBundleDataFromServer", address + ": " + error);
            bm->m_eLastFailure = PackageRequest::Failure::Transfer;
            bm->ResError();
            return;
        }
        bm->ResBundleData(address, std::string(buf.begin(), buf.end()));
    });
    packet->SetPath(address);
    DownloadManager::Instance()->AddPacket(std::move(packet));
}

std::string BundleManager::ManifestInfoPath(const std::string& manifestName) const {
    return FileUtil::Join(FileUtil::Join(Application::PersistentDataPath(), std::to_string(m_nBundleVersion)), manifestName);
}

// Server and local runs meet here. The record is checked before it replaces m_BundleData, so bad
// data leaves the previous record in place.
void BundleManager::ResBundleData(const std::string& address, const std::string& text) {
    auto data = RecordFromText<ASSET_BUNDLE_DATA>(text);
    // The manifest's name becomes a cache name and a local file name: only plain names pass.
    if (!data || !PackageCache::IsValidName(data->MANIFEST_NAME) || !PackageCache::IsValidHash(data->HASH)) {
        Log::Warning("BundleManager::ResBundleData", "unreadable bundle data at " + address);
        if (m_eLastFailure == PackageRequest::Failure::None) m_eLastFailure = PackageRequest::Failure::Transfer;
        ResError();
        return;
    }
    m_BundleData = *data;
    const std::string& manifest = m_BundleData.MANIFEST_NAME;
    if (m_bLocal) {
        m_sManifestAddress = FileUtil::Join(Application::StreamingAssetsPath(), manifest);
        Ref<BundleManager> self(this);
        auto packet = MakeDownload(manifest, m_sManifestAddress, m_BundleData.HASH, false);
        // The routine can run on after this method returns and uses the packet's fields, so a
        // unique_ptr here would free it too early. The finish callback deletes it instead.
        DownloadBundlePacket* raw = packet.release();
        StartRoutine(raw->ExecuteLocal(nullptr, [raw] { delete raw; }));
        return;
    }
    m_sManifestAddress = m_sURI + manifest;
    std::string info = ManifestInfoPath(manifest);
    // The run goes on without this note of the address, so a failed write is only logged. Version
    // 12 and a manifest named "manifest" give 12/manifest under the persistent data folder.
    if (!FileUtil::WriteAtomic(info, m_sManifestAddress)) Log::Warning("BundleManager::ResBundleData", "cannot write " + info);
    DownloadManager::Instance()->AddPacket(MakeDownload(manifest, m_sManifestAddress, m_BundleData.HASH, false));
}

// A failure at any point, from the transfer to the parsing, leaves the local manifest empty and
// ends the run with Error.
void BundleManager::ResManifest(bool error, std::unique_ptr<AssetBundle> manifestBundle) {
    std::optional<AssetBundleManifest> manifest;
    if (!error && manifestBundle) {
        if (auto text = manifestBundle->LoadText(AssetBundleManifest::kAssetName)) manifest = AssetBundleManifest::Parse(*text);
    }
    if (!manifest) {
        Log::Warning("BundleManager::ResManifest", "manifest " + m_BundleData.MANIFEST_NAME + " is unreachable or unreadable");
        if (m_eLastFailure == PackageRequest::Failure::None) m_eLastFailure = PackageRequest::Failure::Transfer;
        ResError();
        return;
    }
    const std::string base = m_bLocal ? ExtensionManager::AppendLastSlash(Application::StreamingAssetsPath()) : m_sURI;
    // The cache is asked for name and hash together, so a package with a new hash is downloaded
    // again. Of 10 packages with 3 cached, 7 go to the download list and 3 to the load list; with
    // m_IsOnlyNoneCacheBundle the 3 are left out altogether.
    for (const auto& [name, hash] : manifest->bundles) {
        std::string address = base + name;
        bool cached = PackageCache::IsCached(name, hash);
        if (m_IsOnlyNoneCacheBundle && cached) continue;
        if (cached) m_LoadPacket.push_back(MakeLoad(name, address, hash));
        else m_DownloadPacket.push_back(MakeDownload(name, address, hash, true));
    }
    manifestBundle.reset();
    // The empty test comes first, so a manifest without packages gives None and not NeedToAll,
    // although 0 equals 0. In the example above, 7 of 10 gives NeedToPart.
    if (m_DownloadPacket.empty()) Report(kRESULT_TYPE::None);
    else if (m_DownloadPacket.size() == manifest->bundles.size()) Report(kRESULT_TYPE::NeedToAll);
    else Report(kRESULT_TYPE::NeedToPart);
}

// Hands the whole list to the queue, last package first, and leaves it empty while transfers may
// still be going on. GetDownloadPacketCount and GetDownloadSize must therefore be read before this
// call.
void BundleManager::ReqBundleDownloadFromServer(ProgressCallback _callback) {
    while (!m_DownloadPacket.empty()) {
        auto packet = std::move(m_DownloadPacket.back());
        m_DownloadPacket.pop_back();
        packet->SetProgressCallback(_callback);
        DownloadManager::Instance()->AddPacket(std::move(packet));
    }
}

// Call it after the downloads have reported, as ResDownload adds their packages to this list; one
// added later waits for another call.
void BundleManager::ReqBundleLoadFromServer(ProgressCallback _callback) {
    while (!m_LoadPacket.empty()) {
        auto packet = std::move(m_LoadPacket.back());
        m_LoadPacket.pop_back();
        packet->SetProgressCallback(_callback);
        DownloadManager::Instance()->AddPacket(std::move(packet));
    }
}

// A finished download becomes a load packet that already carries the package, so downloaded and
// cached packages both reach m_DicBundle through ResLoad.
void BundleManager::ResDownload(bool error, const std::string& name, const std::string& url, const std::string& hash,
                                std::unique_ptr<AssetBundle> bundle) {
    if (error) {
        PackageCache::ClearCachedVersions(name);
        ResError();
        return;
    }
    // ExecuteLocal reports an empty url, in which case the address is rebuilt from the package
    // name.
    std::string address = url.empty() ? FileUtil::Join(Application::StreamingAssetsPath(), name) : url;
    std::string h = hash;
    if (h.empty()) {
        // Local mode reports no hash: take it from the pending download it came from.
        h = m_sPendingLocalHash;
    }
    m_LoadPacket.push_back(MakeLoad(name, address, h, std::move(bundle)));
    Report(kRESULT_TYPE::ProceedToTheNext);
}

// Each package gives its own ProceedToTheNext and the last one is not marked, so the caller has to
// count them.
void BundleManager::ResLoad(bool error, const std::string& name, std::unique_ptr<AssetBundle> bundle) {
    if (error || !bundle) {
        PackageCache::ClearCachedVersions(name);
        ResError();
        return;
    }
    HoldBundle(std::move(bundle));
    Report(kRESULT_TYPE::ProceedToTheNext);
}

// The first package of a name stays and a later one is destroyed on return, so pointers already
// given out by GetBundle remain valid.
void BundleManager::HoldBundle(std::unique_ptr<AssetBundle> bundle) {
    if (!bundle || m_DicBundle.count(bundle->Name())) return;
    AssetBundle::Register(bundle.get());
    std::string name = bundle->Name();
    m_DicBundle.emplace(std::move(name), std::move(bundle));
}

// The member is emptied before the call, so a callback that starts a new run can set its own
// without losing it on return. It also limits a run to one Error: packets that fail later find no
// callback.
void BundleManager::ResError() {
    auto action = std::move(m_ResultAction);
    m_ResultAction = nullptr;
    if (action) action(kRESULT_TYPE::Error);
}

// Unlike in ResError, the callback stays set for further results. Calling a copy keeps it alive
// even if m_ResultAction is replaced while it runs.
void BundleManager::Report(kRESULT_TYPE result) {
    if (m_ResultAction) {
        auto action = m_ResultAction;  // the callback may start the next request
        action(result);
    }
}

// m_bLocal steers the shared steps: ResBundleData then runs the manifest packet outside the queue,
// and ResManifest builds addresses on the streaming assets folder.
void BundleManager::ReqBundleDataFromLocal(const std::string& _fileName, bool _onlyNonCacheBundle, ResultCallback _callback) {
    m_bLocal = true;
    m_eLastFailure = PackageRequest::Failure::None;
    m_IsOnlyNoneCacheBundle = _onlyNonCacheBundle;
    m_ResultAction = std::move(_callback);
    StartRoutine(LocalDataRoutine(_fileName));
}

// The name is taken by value because the routine outlives the call that started it.
Routine BundleManager::LocalDataRoutine(std::string fileName) {
    co_await NextFrame{};
    // A name that is not a safe relative path becomes an empty path and ends like a missing file,
    // with Error.
    std::string path = FileUtil::IsSafeRelativePath(fileName) ? FileUtil::Join(Application::StreamingAssetsPath(), fileName) : "";
    auto text = path.empty() ? std::nullopt : FileUtil::ReadText(path);
    if (!text || text->empty()) {
        Log::Warning("BundleManager::ReqBundleDataFromLocal", "no bundle data at " + (path.empty() ? fileName : path));
        m_eLastFailure = PackageRequest::Failure::Transfer;
        if (m_ResultAction) {
            auto action = std::move(m_ResultAction);
            m_ResultAction = nullptr;
            action(kRESULT_TYPE::Error);
        }
        co_return;
    }
    ResBundleData(path, *text);
}

// With nothing pending there is no result at all, so the caller must not wait for one.
void BundleManager::ReqBundleDownloadFromLocal(ProgressCallback _callback) {
    if (m_DownloadPacket.empty()) return;
    StartRoutine(LocalDownloadRoutine(std::move(_callback)));
}

Routine BundleManager::LocalDownloadRoutine(ProgressCallback progress) {
    while (!m_DownloadPacket.empty()) {
        auto packet = std::move(m_DownloadPacket.front());
        m_DownloadPacket.erase(m_DownloadPacket.begin());
        // Set before the transfer, since ResDownload reads it while ExecuteLocal is still running.
        // One field is enough because this routine runs one download at a time.
        m_sPendingLocalHash = packet->GetHash();
        co_await packet->ExecuteLocal(progress, nullptr);
        if (!m_ResultAction) co_return;  // the run ended in an error
    }
}

void BundleManager::ReqBundleLoadFromLocal(ProgressCallback _callback) {
    if (m_LoadPacket.empty()) return;
    StartRoutine(LocalLoadRoutine(std::move(_callback)));
}

Routine BundleManager::LocalLoadRoutine(ProgressCallback) {
    while (!m_LoadPacket.empty()) {
        auto packet = std::move(m_LoadPacket.front());
        m_LoadPacket.erase(m_LoadPacket.begin());
        co_await packet->ExecuteLocal(nullptr);
        // ResLoad has run inside ExecuteLocal by now, so after an error the callback is already
        // empty and the remaining loads are not started.
        if (!m_ResultAction) co_return;
    }
}

// A package without a listed size adds nothing. Sizes of 1572864 and 524288 bytes make 2097152,
// which is 2.0 megabytes.
double BundleManager::GetDownloadSize() const {
    double bytes = 0;
    for (const auto& p : m_DownloadPacket) {
        auto it = m_BundleData.BUNDLE_SIZE.find(p->GetBundleName());
        if (it != m_BundleData.BUNDLE_SIZE.end()) bytes += it->second;
    }
    return bytes / 1048576.0;
}

// Two decimals, so 1000 pending bytes show as "0.00".
std::string BundleManager::GetDownloadSizeToString() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", GetDownloadSize());
    return buf;
}

// Package names are lower-case, hence Lower: Atlas becomes "atlas". A package removed here is not
// loaded in this run either, as its load packet would come from its download.
void BundleManager::RemoveDownloadBundle(kBUNDLE bundleName) {
    std::string name = Lower(EnumName(bundleName));
    std::erase_if(m_DownloadPacket, [&](const auto& p) { return p->GetBundleName() == name; });
}

std::vector<std::string> BundleManager::GetDownloadBundleNames() const {
    std::vector<std::string> out;
    for (const auto& p : m_DownloadPacket) out.push_back(p->GetBundleName());
    return out;
}

// The map keeps ownership, so the pointer is good until DisposeBundle.
AssetBundle* BundleManager::GetBundle(std::string_view _bundleName) const {
    auto it = m_DicBundle.find(_bundleName);
    return it == m_DicBundle.end() ? nullptr : it->second.get();
}

std::optional<std::string_view> BundleManager::LoadBundleObject(std::string_view _bundleName, std::string_view _fileName) const {
    AssetBundle* b = GetBundle(_bundleName);
    if (!b) return std::nullopt;
    return b->LoadAsset(_fileName);
}

// 0 is the version number before Initialization and has no folder to delete.
void BundleManager::ClearCache(int _ver) {
    if (_ver == 0) return;
    std::string dir = FileUtil::Join(Application::PersistentDataPath(), std::to_string(_ver));
    if (FileUtil::Exists(dir)) FileUtil::Remove(dir);
}

// Reaches the packets still in the lists, not those already handed to DownloadManager.
void BundleManager::DisposePacket() {
    for (auto& p : m_DownloadPacket) p->DisposePacket();
    for (auto& p : m_LoadPacket) p->DisposePacket();
    m_DownloadPacket.clear();
    m_LoadPacket.clear();
}

void BundleManager::DisposeBundle() { m_DicBundle.clear(); }

// The callback goes first, so nothing is reported while packets and packages are torn down. The
// node goes last.
void BundleManager::DisposeObject() {
    m_BundleData = {};
    m_ResultAction = nullptr;
    DisposePacket();
    DisposeBundle();
    ZpObject::DisposeObject();
    Engine::Get().Destroy(GetNode());
}
