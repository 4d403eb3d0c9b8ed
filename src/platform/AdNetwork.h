#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

// The main advertisement network as the game calls it: rewarded videos, a bottom banner,
// interstitials and an offerwall. It answers through the events the game registers, always on
// the main thread and never inside the call that caused them.
class AdNetwork {
public:
    struct Events {
        std::function<void(bool available)> offerwallAvailable;
        std::function<void()> offerwallOpened;
        std::function<void(const std::string& error)> offerwallShowFailed;
        // The payload as the network sends it ("credits", "totalCredits", …: decimal texts).
        std::function<void(const std::map<std::string, std::string>& payload)> offerwallCredited;
        std::function<void(const std::string& error)> offerwallCreditsFailed;
        std::function<void()> offerwallClosed;

        std::function<void()> rewardedVideoOpened, rewardedVideoClosed;
        std::function<void(bool available)> rewardedVideoAvailabilityChanged;
        std::function<void()> rewardedVideoStarted, rewardedVideoEnded;
        std::function<void(const std::string& placement)> rewardedVideoRewarded;
        std::function<void(const std::string& error)> rewardedVideoShowFailed;

        std::function<void()> bannerLoaded;

        std::function<void()> interstitialReady;
        std::function<void(const std::string& error)> interstitialLoadFailed, interstitialShowFailed;
        std::function<void()> interstitialClosed;
    };
    virtual ~AdNetwork() = default;

    // Registers the game's events; an empty set unregisters them all.
    void SetEvents(Events events) { m_Events = std::move(events); }

    // Rewards are reported to the client rather than to a server of the game's own.
    virtual void SetClientSideCallbacks(bool enabled) = 0;
    // `adUnits`: "offerwall", "rewardedVideo", "banner", "interstitial".
    virtual void Init(const std::string& appKey, const std::vector<std::string>& adUnits) = 0;
    virtual void ValidateIntegration() = 0;
    virtual void SetConsent(bool consent) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void OnApplicationPause(bool paused) = 0;

    virtual bool IsOfferwallAvailable() const = 0;
    virtual void ShowOfferwall(const std::string& placement) = 0;
    // Asks for the credits earned since the last answer (answered by offerwallCredited).
    virtual void GetOfferwallCredits() = 0;

    virtual bool IsRewardedVideoAvailable() const = 0;
    virtual void ShowRewardedVideo(const std::string& placement) = 0;

    // Loads a banner of the adaptive size at the bottom of the screen and shows it.
    virtual void LoadBanner(const std::string& placement) = 0;
    virtual void DisplayBanner() = 0;
    virtual void HideBanner() = 0;

    virtual bool IsInterstitialReady() const = 0;
    // A page of the network's own (a video, an interstitial, the offerwall) covers the game.
    virtual bool IsShowingFullScreen() const { return false; }
    virtual void LoadInterstitial() = 0;
    virtual void ShowInterstitial(const std::string& placement) = 0;

protected:
    const Events& Emit() const { return m_Events; }

private:
    Events m_Events;
};
