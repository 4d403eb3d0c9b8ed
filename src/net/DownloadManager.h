#pragma once
#include "core/SingletonGameObject.h"
#include "net/DownloadBasedPacket.h"

#include <deque>
#include <functional>
#include <memory>

// The one queue of request packets: runs them one at a time, oldest first, and tells a single
// busy listener when network work starts (true, for every packet) and when the queue drains
// (false).
class DownloadManager : public SingletonGameObject<DownloadManager> {
    NM_TYPE(DownloadManager)
public:
    using OnConnected = std::function<void(bool _connected)>;

    // Starts on a later frame, never inside this call.
    void AddPacket(std::unique_ptr<DownloadBasedPacket> _packet) { m_Queue.push_back(std::move(_packet)); }
    void SetOnConnected(OnConnected _callback) { m_Connected = std::move(_callback); }
    void ResultDownload();
    void ExecuteConnectedCallback(bool _connected) {
        if (m_Connected) m_Connected(_connected);
    }
    void Update(float dt) override;
    void DisposeObject() override;

    size_t QueueCount() const { return m_Queue.size(); }
    bool IsDownloading() const { return m_bDownloading; }

private:
    std::deque<std::unique_ptr<DownloadBasedPacket>> m_Queue;
    bool m_bDownloading = false;
    OnConnected m_Connected;
};
