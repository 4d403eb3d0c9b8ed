#pragma once
#include "engine/AssetBundle.h"
#include "net/DownloadBasedPacket.h"

#include <memory>
#include <string>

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

protected:
    std::string m_sBundleName;
    std::string m_Hash;
    uint32_t m_uCRC = 0;
    bool m_bAutoRelease = true;
};

// Brings a package into the package cache (and hands it over loaded when not released).
class DownloadBundlePacket : public BundleBasedPacket {
public:
    using OnResultCallback = std::function<void(bool _error, const std::string& _bundleName, const std::string& _url,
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
    using OnResultCallback = std::function<void(bool _error, const std::string& _bundleName, std::unique_ptr<AssetBundle> _bundle)>;
    AssetBundleLoadPacket(std::string name, std::string path, std::string hash, bool autoRelease, OnResultCallback cb)
        : BundleBasedPacket(std::move(name), std::move(path), std::move(hash), autoRelease), m_ResultCallback(std::move(cb)) {}

    Routine Execute(std::function<void()> _callback) override;
    Routine ExecuteLocal(std::function<void()> _callback);
    void DisposePacket() override;

private:
    OnResultCallback m_ResultCallback;
};
