/*
 * Steps a PackageRequest once per frame until it fails or finishes, then hands the package to the
 * packet's result callback. Each loop tests the error before progress and completion, so a failed
 * request is not taken for a finished one. The result callback runs before the finish callback, so
 * whoever waits for the end finds the result delivered. DisposePacket clears the result callback,
 * after which a running transfer still ends but gives no result.
 */
#include "content/BundlePackets.h"

#include "engine/PackageCache.h"

namespace {
Routine WaitForCache() {
    while (!PackageCache::IsReady()) co_await NextFrame{};
}
}  // namespace

// A success passes on the address and hash, which the load packet made from it needs; a failure
// passes empty strings.
Routine DownloadBundlePacket::Execute(std::function<void()> _callback) {
    co_await WaitForCache();
    // The package loads from the bytes received, so the load after it reads nothing again.
    auto request = PackageRequest::Start(m_sPath, m_sBundleName, m_Hash, true, m_nExpectedBytes);
    for (;;) {
        request->Step();
        if (!request->Error().empty()) {
            if (m_ResultCallback) m_ResultCallback({request->FailureKind(), request->Error()}, m_sBundleName, "", "", nullptr);
            break;
        }
        InvokeProgress(request->Progress());
        if (!request->IsDone()) {
            co_await NextFrame{};
            continue;
        }
        auto bundle = request->TakeBundle();
        if (m_ResultCallback) m_ResultCallback({}, m_sBundleName, m_sPath, m_Hash, std::move(bundle));
        InvokeProgress(1.0f);
        break;
    }
    request.reset();
    if (_callback) _callback();
}

// Address and hash are reported empty even on success; BundleManager::ResDownload fills them in.
Routine DownloadBundlePacket::ExecuteLocal(std::function<void(float)> _progress, std::function<void()> _callback) {
    auto request = PackageRequest::Start(m_sPath, m_sBundleName, m_Hash, true, m_nExpectedBytes);
    PackageFault fault;
    for (;;) {
        request->Step();
        if (!request->Error().empty()) {
            fault = {request->FailureKind(), request->Error()};
            break;
        }
        if (_progress) _progress(request->Progress());
        if (request->IsDone()) break;
        co_await NextFrame{};
    }
    auto bundle = fault ? nullptr : request->TakeBundle();
    request.reset();
    if (m_ResultCallback) m_ResultCallback(fault, m_sBundleName, "", "", std::move(bundle));
    // This must stay last, because the callback may delete the packet, as the one for the local
    // manifest does; no member may be used after it.
    if (_callback) _callback();
}

void DownloadBundlePacket::DisposePacket() {
    DownloadBasedPacket::DisposePacket();
    m_ResultCallback = nullptr;
}

Routine AssetBundleLoadPacket::Execute(std::function<void()> _callback) {
    // Received by the download just before: nothing to read.
    if (m_Received) {
        InvokeProgress(1.0f);
        if (m_ResultCallback) m_ResultCallback({}, m_sBundleName, std::move(m_Received));
        if (_callback) _callback();
        co_return;
    }
    co_await WaitForCache();
    auto request = PackageRequest::Start(m_sPath, m_sBundleName, m_Hash, true, m_nExpectedBytes);
    std::unique_ptr<AssetBundle> bundle;
    PackageFault fault;
    for (;;) {
        request->Step();
        if (!request->Error().empty()) {
            fault = {request->FailureKind(), request->Error()};
            break;
        }
        InvokeProgress(request->Progress());
        if (request->IsDone()) {
            bundle = request->TakeBundle();
            break;
        }
        co_await NextFrame{};
    }
    request.reset();
    // A request that ends with neither package nor error is turned into a fault, so the receiver
    // gets one or the other.
    if (!bundle && !fault) fault = {PackageRequest::Failure::Transfer, "package " + m_sBundleName + " did not load"};
    if (m_ResultCallback) m_ResultCallback(fault, m_sBundleName, std::move(bundle));
    if (_callback) _callback();
}

Routine AssetBundleLoadPacket::ExecuteLocal(std::function<void()> _callback) { return Execute(std::move(_callback)); }

// A received package that was not handed over yet is freed here.
void AssetBundleLoadPacket::DisposePacket() {
    DownloadBasedPacket::DisposePacket();
    m_ResultCallback = nullptr;
    m_Received.reset();
}
