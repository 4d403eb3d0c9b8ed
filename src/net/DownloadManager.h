#pragma once
#include "core/SingletonGameObject.h"
#include "net/DownloadBasedPacket.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// The one queue of request packets: runs them oldest first, one at a time, except that
// package transfers next to each other at the front run up to kMaxTransfers at once. Tells a
// single busy listener when network work starts (true, for every packet) and when the queue
// drains (false).
class DownloadManager : public SingletonGameObject<DownloadManager> {
    NM_TYPE(DownloadManager)
public:
    using OnConnected = std::function<void(bool _connected)>;

    // Starts on a later frame, never inside this call.
    void AddPacket(std::unique_ptr<DownloadBasedPacket> _packet) { m_Queue.push_back(std::move(_packet)); }
    void SetOnConnected(OnConnected _callback) { m_Connected = std::move(_callback); }
    static constexpr size_t kMaxTransfers = 4;
    void ExecuteConnectedCallback(bool _connected) {
        if (m_Connected) m_Connected(_connected);
    }
    void Update(float dt) override;
    void DisposeObject() override;

    // Waiting and running packets.
    size_t QueueCount() const { return m_Queue.size() + m_Running.size(); }
    bool IsDownloading() const { return !m_Running.empty(); }

private:
    void StartFront();
    void ResultDownload(DownloadBasedPacket* done);

    std::deque<std::unique_ptr<DownloadBasedPacket>> m_Queue;
    std::vector<std::unique_ptr<DownloadBasedPacket>> m_Running;
    OnConnected m_Connected;
};
