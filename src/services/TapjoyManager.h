#pragma once
#include "core/SingletonGameObject.h"

#include <functional>
#include <string>

class OfferwallNetwork;

// The second offerwall: the player earns the network's virtual currency there; once the
// offerwall is dismissed the whole balance is spent and credited to the game as clovers.
class TapjoyManager : public SingletonGameObject<TapjoyManager> {
    NM_TYPE(TapjoyManager)
public:
    // At start-up, with the placement "Cash".
    void initialization(const std::string& _placementName);
    // The loading indicator: true while the content is being fetched.
    void SetOnLoadAds(std::function<void(bool)> _callback) { m_LoadAds = std::move(_callback); }
    // The lobby's button: shows the offerwall; `_rewardCallback` gets the balance spent after it.
    void Show(std::function<void(int)> _rewardCallback);

    const std::string& Placement() const { return m_Placement; }
    void OnDestroy() override;

private:
    OfferwallNetwork* Network() const;
    void LoadAds(bool _on) {
        if (m_LoadAds) m_LoadAds(_on);
    }

    std::string m_Placement;
    std::function<void(int)> m_RewardCallback;
    std::function<void(bool)> m_LoadAds;
    bool m_bShowRequest = false;
    bool m_bInitialized = false;
};
