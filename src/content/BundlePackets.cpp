#include "content/BundlePackets.h"

#include "engine/PackageCache.h"
#include "engine/PackageRequest.h"

namespace {
Routine WaitForCache() {
    while (!PackageCache::IsReady()) co_await NextFrame{};
}
}  // namespace

Routine DownloadBundlePacket::Execute(std::function<void()> _callback) {
    co_await WaitForCache();
    auto request = PackageRequest::Start(m_sPath, m_sBundleName, m_Hash, !m_bAutoRelease);
    for (;;) {
        request->Step();
        if (!request->Error().empty()) {
            if (m_ResultCallback) m_ResultCallback(true, m_sBundleName, "", "", nullptr);
            break;
        }
        InvokeProgress(request->Progress());
        if (!request->IsDone()) {
            co_await NextFrame{};
            continue;
        }
        // A released package is only cached; otherwise it arrives loaded.
        auto bundle = request->TakeBundle();
        if (m_ResultCallback) m_ResultCallback(false, m_sBundleName, m_sPath, m_Hash, std::move(bundle));
        InvokeProgress(1.0f);
        break;
    }
    request.reset();
    if (_callback) _callback();
}

Routine DownloadBundlePacket::ExecuteLocal(std::function<void(float)> _progress, std::function<void()> _callback) {
    auto request = PackageRequest::Start(m_sPath, m_sBundleName, m_Hash, !m_bAutoRelease);
    bool failed = false;
    for (;;) {
        request->Step();
        if (!request->Error().empty()) {
            failed = true;
            break;
        }
        if (_progress) _progress(request->Progress());
        if (request->IsDone()) break;
        co_await NextFrame{};
    }
    auto bundle = failed ? nullptr : request->TakeBundle();
    request.reset();
    if (m_ResultCallback) m_ResultCallback(failed, m_sBundleName, "", "", std::move(bundle));
    if (_callback) _callback();
}

void DownloadBundlePacket::DisposePacket() {
    DownloadBasedPacket::DisposePacket();
    m_ResultCallback = nullptr;
}

Routine AssetBundleLoadPacket::Execute(std::function<void()> _callback) {
    co_await WaitForCache();
    auto request = PackageRequest::Start(m_sPath, m_sBundleName, m_Hash, true);
    std::unique_ptr<AssetBundle> bundle;
    for (;;) {
        request->Step();
        if (!request->Error().empty()) break;
        InvokeProgress(request->Progress());
        if (request->IsDone()) {
            bundle = request->TakeBundle();
            break;
        }
        co_await NextFrame{};
    }
    request.reset();
    if (m_ResultCallback) {
        if (bundle) m_ResultCallback(false, m_sBundleName, std::move(bundle));
        else m_ResultCallback(true, m_sBundleName, nullptr);
    }
    if (_callback) _callback();
}

Routine AssetBundleLoadPacket::ExecuteLocal(std::function<void()> _callback) { return Execute(std::move(_callback)); }

void AssetBundleLoadPacket::DisposePacket() {
    DownloadBasedPacket::DisposePacket();
    m_ResultCallback = nullptr;
}
