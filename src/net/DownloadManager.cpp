#include "net/DownloadManager.h"

#include "engine/Engine.h"
#include "net/DownloadTextPacket.h"

void DownloadManager::Update(float) {
    if (m_bDownloading || m_Queue.empty()) return;
    m_bDownloading = true;
    ExecuteConnectedCallback(true);
    DownloadBasedPacket* front = m_Queue.front().get();
    StartRoutine(front->Execute([this] { ResultDownload(); }));
}

void DownloadManager::ResultDownload() {
    if (m_Queue.empty()) {
        m_bDownloading = false;
        return;
    }
    // Called as the last step of the packet's routine, which no longer touches the packet.
    std::unique_ptr<DownloadBasedPacket> done = std::move(m_Queue.front());
    m_Queue.pop_front();
    auto* text = dynamic_cast<DownloadTextPacket*>(done.get());
    bool keepProgress = text && text->IsDoNotHideProgress();
    done->DisposePacket();
    if (m_Queue.empty() && !keepProgress) ExecuteConnectedCallback(false);
    m_bDownloading = false;
}

void DownloadManager::DisposeObject() {
    ExecuteConnectedCallback(false);
    m_Connected = nullptr;
    m_Queue.clear();
    ZpObject::DisposeObject();
    Engine::Get().Destroy(GetNode());
}
