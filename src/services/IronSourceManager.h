#pragma once
#include "core/Constants.h"
#include "core/SingletonGameObject.h"

#include <functional>
#include <string>

class AdNetwork;

// The main advertisement network: rewarded videos for the four placements, the banner during
// story play, interstitials, and an offerwall whose credits become clovers. Answers come
// through the network's events, on the main thread.
class IronSourceManager : public SingletonGameObject<IronSourceManager> {
    NM_TYPE(IronSourceManager)
public:
    // What a rewarded video reports.
    NM_NESTED_ENUM(kSTATE, None = 0, NotLoaded = 1, Rewarded = 2, Cancel = 3)
    // How long a video or the offerwall asked for while none is available is waited for before
    // the request gives up (frame time, seconds).
    static inline float kAVAILABILITY_WAIT = 10.0f;

    // At start-up: the network's application key, the offerwall placement ("DefaultOfferWall")
    // and the account's UUID. Without a network installed every request fails at once.
    void initialization(const std::string& _appId, const std::string& _offerwallPlacementName, const std::string& _uuid);
    // The loading indicator: true while a request waits for the network.
    void SetOnLoadAds(std::function<void(bool)> _callback) { m_LoadAds = std::move(_callback); }

    // The lobby's button: shows the offerwall; `_rewardCallback` gets every non-zero credit.
    void ShowOfferwall(std::function<void(int)> _rewardCallback);
    // `_rewardCallback` is called once: Rewarded, Cancel (closed early) or NotLoaded.
    void ShowRewardedVideo(kAD _placement, std::function<void(kSTATE)> _rewardCallback);
    void ShowBanner(kAD _placement);
    void HideBanner();
    // `_closeCallback` runs once the interstitial has closed or could not be shown.
    void ShowInterstitial(kAD _placement, std::function<void()> _closeCallback);

    bool IsInitialized() const { return m_bInitialized; }
    kSTATE GetRewardedVideoState() const { return m_RewardedVideoState; }

    void Update(float dt) override;
    void OnApplicationFocus(bool _focus) override;
    void OnDestroy() override;

private:
    AdNetwork* Network() const;
    void LoadAds(bool _on) {
        if (m_LoadAds) m_LoadAds(_on);
    }
    void RegisterEvents();
    void EndRewardedVideo(kSTATE _state);
    void EndInterstitial();

    std::function<void(int)> m_RewardCallback;
    std::function<void(kSTATE)> m_RewardedVideoCallback;
    std::function<void()> m_InterstitialCloseCallback;
    std::function<void(bool)> m_LoadAds;
    std::string m_OfferwallPlacementName;
    bool m_bShowRequest = false;
    bool m_IsShowRewardedVideoRequest = false;
    bool m_bInterstitialRequest = false;
    std::string m_RewardedVideoPlacementName;
    std::string m_sInterstitialPlacementName;
    bool m_IsLoadedBanner = false;
    kSTATE m_RewardedVideoState = kSTATE::None;
    bool m_bInitialized = false;
    float m_fOfferwallWait = 0;
    float m_fVideoWait = 0;
};
