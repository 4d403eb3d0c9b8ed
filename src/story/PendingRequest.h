#pragma once
#include "net/DownloadManager.h"

// A request a screen has sent and not yet heard back from. A refused request never calls back,
// so the request counts as pending only while the request queue is still busy; after the
// refusal the player may try again.
class PendingRequest {
public:
    void Begin() { m_bSent = true; }
    void End() { m_bSent = false; }
    bool IsPending() const {
        if (!m_bSent || !DownloadManager::HasInstance()) return false;
        DownloadManager* dm = DownloadManager::Instance();
        return dm->QueueCount() > 0 || dm->IsDownloading();
    }

private:
    bool m_bSent = false;
};
