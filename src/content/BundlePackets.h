#pragma once
#include "engine/AssetBundle.h"
#include "engine/PackageRequest.h"
#include "net/DownloadBasedPacket.h"

#include <memory>
#include <string>

// Why a package packet failed, with the request's own words for the log; empty when it did not.
struct PackageFault {
    PackageRequest::Failure kind = PackageRequest::Failure::None;
    std::string error;
    explicit operator bool() const { return kind != PackageRequest::Failure::None; }
};

// Shared state of the two package packets.
class BundleBasedPacket : public DownloadBasedPacket {
public:
    BundleBasedPacket(std::string _bundleName, std::string _path, std::string _hash, bool _autoRelease)
        : m_sBundleName(std::move(_bundleName)), m_Hash(std::move(_hash)), m_bAutoRelease(_autoRelease) {
        SetPath(std::move(_path));
    }
    const std::string& GetBundleName() const { return m_sBundleName; }
    const std::string& GetHash() const { return m_Hash; }
    bool IsAutoRelease() const { return m_bAutoRelease; }
    // The size the content data gives (0: unknown); a longer download is refused.
    void SetExpectedBytes(int64_t bytes) { m_nExpectedBytes = bytes; }
    // Package transfers may run beside each other; the game's text requests never do.
    bool RunsBesideOthers() const override { return true; }

protected:
    std::string m_sBundleName;
    std::string m_Hash;
    uint32_t m_uCRC = 0;
    bool m_bAutoRelease = true;
    int64_t m_nExpectedBytes = 0;
};

// Brings a package into the package cache and hands it over loaded from the bytes received.
class DownloadBundlePacket : public BundleBasedPacket {
public:
    using OnResultCallback = std::function<void(const PackageFault& _fault, const std::string& _bundleName, const std::string& _url,
                                                const std::string& _hash, std::unique_ptr<AssetBundle> _bundle)>;
    DownloadBundlePacket(std::string name, std::string path, std::string hash, bool autoRelease, OnResultCallback cb)
        : BundleBasedPacket(std::move(name), std::move(path), std::move(hash), autoRelease), m_ResultCallback(std::move(cb)) {}

    Routine Execute(std::function<void()> _callback) override;
    // The same transfer outside the request queue (local mode).
    Routine ExecuteLocal(std::function<void(float)> _progress, std::function<void()> _callback);
    void DisposePacket() override;

private:
    OnResultCallback m_ResultCallback;
};

// Loads a package, from the cache when it holds the hash, and holds it in memory.
class AssetBundleLoadPacket : public BundleBasedPacket {
public:
    using OnResultCallback = std::function<void(const PackageFault& _fault, const std::string& _bundleName, std::unique_ptr<AssetBundle> _bundle)>;
    AssetBundleLoadPacket(std::string name, std::string path, std::string hash, bool autoRelease, OnResultCallback cb)
        : BundleBasedPacket(std::move(name), std::move(path), std::move(hash), autoRelease), m_ResultCallback(std::move(cb)) {}

    Routine Execute(std::function<void()> _callback) override;
    Routine ExecuteLocal(std::function<void()> _callback);
    void DisposePacket() override;
    // The package as its download just received it: the load hands it over without reading.
    void SetReceived(std::unique_ptr<AssetBundle> bundle) { m_Received = std::move(bundle); }

private:
    OnResultCallback m_ResultCallback;
    std::unique_ptr<AssetBundle> m_Received;
};
