#pragma once
#include "engine/Object.h"
#include "platform/AdNetwork.h"
#include "platform/AdSimulationSettings.h"
#include "platform/RewardCallback.h"

#include <functional>
#include <memory>
#include <string>

class LocalAdScreen;

// The advertisement network of this machine, simulated after its settings. A rewarded video is
// a full-screen layer with a countdown: watched to its end it pays (rewarded, then closed when
// the player closes it), closed earlier it does not. The banner is a strip at the bottom of the
// screen, an interstitial a full page with a close button, the offerwall a page with one offer
// that pays the credits setting once completed. The settings are read at every decision, so a
// test may change them between calls.
class LocalAdNetwork : public AdNetwork {
public:
    explicit LocalAdNetwork(AdSimulationSettings settings = {});
    ~LocalAdNetwork() override;

    AdSimulationSettings& Settings() { return m_Settings; }
    // Credits go to the game server first when set (see RewardCallback).
    void SetRewardCallback(RewardCallback callback) { m_RewardCallback = std::move(callback); }

    void SetClientSideCallbacks(bool enabled) override { m_bClientSide = enabled; }
    void Init(const std::string& appKey, const std::vector<std::string>& adUnits) override;
    void ValidateIntegration() override {}
    void SetConsent(bool consent) override { m_bConsent = consent; }
    void SetUserId(const std::string& userId) override { m_sUserId = userId; }
    void OnApplicationPause(bool paused) override { m_bPaused = paused; }

    bool IsOfferwallAvailable() const override;
    void ShowOfferwall(const std::string& placement) override;
    void GetOfferwallCredits() override;
    bool IsRewardedVideoAvailable() const override;
    void ShowRewardedVideo(const std::string& placement) override;
    void LoadBanner(const std::string& placement) override;
    void DisplayBanner() override;
    void HideBanner() override;
    bool IsInterstitialReady() const override;
    void LoadInterstitial() override;
    void ShowInterstitial(const std::string& placement) override;
    bool IsShowingFullScreen() const override;

    // What the player sees and does (tests, automation).
    bool IsVideoShowing() const;
    float VideoSecondsLeft() const { return m_fVideoLeft; }
    bool IsBannerShowing() const;
    bool IsInterstitialShowing() const;
    bool IsOfferwallShowing() const;
    // The close button of the full-screen ad that is up.
    void CloseAd();
    // The offer row of the offerwall.
    void CompleteOffer();
    bool IsInitialized() const { return m_bInitialized; }
    const std::string& UserId() const { return m_sUserId; }
    const std::string& AppKey() const { return m_sAppKey; }
    const std::string& LastPlacement() const { return m_sLastPlacement; }

private:
    void Tick(float dt);
    std::function<void()> Guarded(std::function<void()> fn);
    void EnsureClock();
    // Runs `fn` with the registered events on the next frame, unless the network is gone.
    void Later(std::function<void(const Events&)> fn);
    void CloseVideo();
    void CloseInterstitial();
    void CloseOfferwall();

    AdSimulationSettings m_Settings;
    RewardCallback m_RewardCallback;
    bool m_bVideoReporting = false;                  // a watched video is being reported to the server
    std::function<void()> m_VideoClosedAfterReport;  // the close event, held until then
    bool m_bInitialized = false, m_bClientSide = false, m_bConsent = false, m_bPaused = false;
    std::string m_sAppKey, m_sUserId, m_sLastPlacement, m_sVideoPlacement;
    float m_fVideoLoad = 0;         // seconds until a video is available
    float m_fOfferwallLoad = 0;     // seconds until the offerwall is available
    float m_fInterstitialLoad = -1; // seconds until the requested interstitial is ready; <0: none loading
    bool m_bInterstitialReady = false;
    float m_fVideoLeft = 0;
    bool m_bVideoRewarded = false;
    bool m_bOfferCompleted = false;
    bool m_bBannerWanted = false;   // shown once loaded; a hide before the load wins
    bool m_bBannerLoaded = false;
    Ref<LocalAdScreen> m_Clock, m_Video, m_Banner, m_Interstitial, m_Offerwall;
    std::shared_ptr<int> m_Life = std::make_shared<int>(0);
};
