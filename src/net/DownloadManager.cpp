/*
 * Moves packets from the waiting queue to the running list and starts their routines. Update
 * decides what may start, StartFront hands over ownership, and each routine's final callback leads
 * to ResultDownload, which drops the packet and may signal idle.
 */
#include "net/DownloadManager.h"

#include "engine/Engine.h"
#include "net/DownloadTextPacket.h"

#include <algorithm>

void DownloadManager::Update(float) {
    while (!m_Queue.empty()) {
        // Package transfers join running ones while those are package transfers too.
        bool beside = !m_Running.empty() && m_Running.size() < kMaxTransfers && m_Running.front()->RunsBesideOthers() &&
                      m_Queue.front()->RunsBesideOthers();
        if (!m_Running.empty() && !beside) return;
        // Read before StartFront, which moves the packet out of the queue. A lone packet ends the
        // loop; package transfers keep filling up to the limit.
        bool alone = !m_Queue.front()->RunsBesideOthers();
        StartFront();
        if (alone) return;
    }
}

void DownloadManager::StartFront() {
    m_Running.push_back(std::move(m_Queue.front()));
    m_Queue.pop_front();
    DownloadBasedPacket* packet = m_Running.back().get();
    ExecuteConnectedCallback(true);
    StartRoutine(packet->Execute([this, packet] { ResultDownload(packet); }));
}

void DownloadManager::ResultDownload(DownloadBasedPacket* packet) {
    // Called as the last step of the packet's routine, which no longer touches the packet.
    auto it = std::find_if(m_Running.begin(), m_Running.end(), [packet](const auto& p) { return p.get() == packet; });
    // DisposeObject may already have emptied the list.
    if (it == m_Running.end()) return;
    // Holding ownership here keeps the packet alive for the flag check and DisposePacket after its
    // slot is erased.
    std::unique_ptr<DownloadBasedPacket> done = std::move(*it);
    m_Running.erase(it);
    auto* text = dynamic_cast<DownloadTextPacket*>(done.get());
    bool keepProgress = text && text->IsDoNotHideProgress();
    done->DisposePacket();
    if (m_Queue.empty() && m_Running.empty() && !keepProgress) ExecuteConnectedCallback(false);
}

void DownloadManager::DisposeObject() {
    ExecuteConnectedCallback(false);
    m_Connected = nullptr;
    m_Queue.clear();
    m_Running.clear();
    ZpObject::DisposeObject();
    Engine::Get().Destroy(GetNode());
}
