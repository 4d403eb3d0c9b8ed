#pragma once
#include "content/BundlePackets.h"
#include "core/SingletonGameObject.h"
#include "data/records/ASSET_BUNDLE_DATA.h"
#include "data/records/Constants.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Knows which packages a content version consists of, which are cached, what must be
// downloaded; downloads it through the request queue, loads every package and hands out
// assets from the loaded packages. Each step ends with one result to the run's callback.
class BundleManager : public SingletonGameObject<BundleManager> {
    NM_TYPE(BundleManager)
public:
    NM_NESTED_ENUM(kRESULT_TYPE, None, NeedToAll, NeedToPart, ProceedToTheNext, Error)
    using ResultCallback = std::function<void(kRESULT_TYPE)>;
    using ProgressCallback = std::function<void(float)>;

    void Initialization(std::string _uri, int _bundleVersion);
    void ReqBundleDataFromServer(const std::string& _fileName, bool _onlyNonCacheBundle, ResultCallback _callback);
    void ReqBundleDownloadFromServer(ProgressCallback _callback);
    void ReqBundleLoadFromServer(ProgressCallback _callback);
    void ReqBundleDataFromLocal(const std::string& _fileName, bool _onlyNonCacheBundle, ResultCallback _callback);
    void ReqBundleDownloadFromLocal(ProgressCallback _callback);
    void ReqBundleLoadFromLocal(ProgressCallback _callback);

    int GetDownloadPacketCount() const { return static_cast<int>(m_DownloadPacket.size()); }
    int GetLoadPacketCount() const { return static_cast<int>(m_LoadPacket.size()); }
    // Megabytes still to download.
    double GetDownloadSize() const;
    std::string GetDownloadSizeToString() const;
    void RemoveDownloadBundle(kBUNDLE bundleName);
    // Names of the pending downloads, in order (the screen lists them; tests).
    std::vector<std::string> GetDownloadBundleNames() const;

    AssetBundle* GetBundle(std::string_view _bundleName) const;
    // Holds an already loaded package (tools and tests that build packages in memory); a name
    // already held keeps its package.
    void HoldBundle(std::unique_ptr<AssetBundle> bundle);
    // An asset's bytes from a loaded package; nullopt when either is missing.
    std::optional<std::string_view> LoadBundleObject(std::string_view _bundleName, std::string_view _fileName) const;
    // Deletes the local folder of an old content version.
    void ClearCache(int _ver);

    void DisposePacket();
    void DisposeBundle();
    void DisposeObject() override;

    const ASSET_BUNDLE_DATA& GetBundleData() const { return m_BundleData; }
    // What the last Error result of a run was about (None before any).
    PackageRequest::Failure GetLastFailure() const { return m_eLastFailure; }
    const std::string& GetURI() const { return m_sURI; }

private:
    void ResBundleData(const std::string& address, const std::string& text);
    void ResManifest(bool error, std::unique_ptr<AssetBundle> manifest);
    void ResDownload(bool error, const std::string& name, const std::string& url, const std::string& hash,
                     std::unique_ptr<AssetBundle> bundle);
    void NoteFault(const std::string& name, const PackageFault& fault);
    int64_t ExpectedBytes(const std::string& name) const;
    void ResLoad(bool error, const std::string& name, std::unique_ptr<AssetBundle> bundle);
    void ResError();
    void Report(kRESULT_TYPE result);
    std::string ManifestInfoPath(const std::string& manifestName) const;
    Routine LocalDataRoutine(std::string fileName);
    Routine LocalDownloadRoutine(ProgressCallback progress);
    Routine LocalLoadRoutine(ProgressCallback progress);
    std::unique_ptr<DownloadBundlePacket> MakeDownload(const std::string& name, const std::string& address, const std::string& hash,
                                                       bool autoRelease);
    std::unique_ptr<AssetBundleLoadPacket> MakeLoad(const std::string& name, const std::string& address, const std::string& hash,
                                                    std::unique_ptr<AssetBundle> received = nullptr);

    ASSET_BUNDLE_DATA m_BundleData;
    ResultCallback m_ResultAction;
    int m_nBundleVersion = 0;
    std::string m_sURI;
    std::string m_sManifestAddress;
    std::string m_sPendingLocalHash;
    bool m_IsOnlyNoneCacheBundle = false;
    bool m_bLocal = false;
    PackageRequest::Failure m_eLastFailure = PackageRequest::Failure::None;
    std::vector<std::unique_ptr<DownloadBundlePacket>> m_DownloadPacket;
    std::vector<std::unique_ptr<AssetBundleLoadPacket>> m_LoadPacket;
    std::map<std::string, std::unique_ptr<AssetBundle>, std::less<>> m_DicBundle;
};
