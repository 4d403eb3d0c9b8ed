/*
 * Turns requests for an offerwall, rewarded video, banner or interstitial into calls on the
 * installed AdNetwork, and its events back into callbacks. initialization must come first, since
 * until then Network() yields null and nothing is shown. A video or offerwall asked for while none
 * is available leaves a request flag, which the availability event answers by showing it or Update
 * drops after a timeout. EndRewardedVideo and EndInterstitial are the common exits: they take the
 * loading indicator down, reset the request and answer the caller.
 */
#include "services/IronSourceManager.h"

#include "engine/Log.h"
#include "platform/PlatformServices.h"

#include <charconv>

namespace {
constexpr const char* kWhere = "IronSourceManager";

// The credit count of a credited event; 0 when absent, not a whole number or not positive (a
// negative credit would take clovers away).
int ParseCredits(const std::map<std::string, std::string>& payload) {
    auto it = payload.find("credits");
    if (it == payload.end()) return 0;
    const std::string& s = it->second;
    int value = 0;
    // from_chars stops at the first character that does not fit, so the end check is what refuses
    // trailing text: "25" gives 25, while "25.5" stops at the point and gives 0. A number too
    // large for int sets ec and gives 0 too.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return 0;
    return value > 0 ? value : 0;
}
}  // namespace

// Null before initialization and also when no network is installed, so callers need one check for
// both.
AdNetwork* IronSourceManager::Network() const { return m_bInitialized ? PlatformServices::Ads() : nullptr; }

void IronSourceManager::initialization(const std::string& _appId, const std::string& _offerwallPlacementName, const std::string& _uuid) {
    m_OfferwallPlacementName = _offerwallPlacementName;
    AdNetwork* network = PlatformServices::Ads();
    if (!network) {
        Log::Warning(kWhere, "no advertisement network installed; every advertisement fails");
        return;
    }
    m_bInitialized = true;
    network->SetClientSideCallbacks(true);
    network->Init(_appId, {"offerwall", "rewardedVideo", "banner", "interstitial"});
    network->ValidateIntegration();
    network->SetConsent(true);
    network->SetUserId(_uuid);
    RegisterEvents();
}

void IronSourceManager::RegisterEvents() {
    Ref<IronSourceManager> self(this);
    // Wraps a handler so that the manager is looked up when the event arrives; if the Ref no
    // longer yields it, the event is dropped.
    auto on = [self](auto fn) {
        return [self, fn](auto&&... args) {
            if (IronSourceManager* me = self.Get()) fn(me, args...);
        };
    };
    AdNetwork::Events e;
    // Only a waiting request is served, and its flag drops before the show call, so a repeated
    // availability report does not open the offerwall twice.
    e.offerwallAvailable = on([](IronSourceManager* me, bool available) {
        if (!available || !me->m_bShowRequest) return;
        me->m_bShowRequest = false;
        if (AdNetwork* n = me->Network()) n->ShowOfferwall(me->m_OfferwallPlacementName);
    });
    e.offerwallOpened = on([](IronSourceManager* me) { me->LoadAds(false); });
    e.offerwallShowFailed = on([](IronSourceManager* me, const std::string& error) {
        Log::Warning(kWhere, "offerwall show failed: " + error);
        me->LoadAds(false);
    });
    // The callback stays stored after a credit, unlike the one for videos, so several credit
    // events in a row all reach it.
    e.offerwallCredited = on([](IronSourceManager* me, const std::map<std::string, std::string>& payload) {
        int credits = ParseCredits(payload);
        if (credits != 0 && me->m_RewardCallback) me->m_RewardCallback(credits);
    });
    e.offerwallCreditsFailed = on([](IronSourceManager*, const std::string&) {});
    e.offerwallClosed = on([](IronSourceManager* me) {
        if (AdNetwork* n = me->Network()) n->GetOfferwallCredits();
    });
    e.rewardedVideoAvailabilityChanged = on([](IronSourceManager* me, bool available) {
        if (!available || !me->m_IsShowRewardedVideoRequest) return;
        me->m_IsShowRewardedVideoRequest = false;
        if (AdNetwork* n = me->Network()) n->ShowRewardedVideo(me->m_RewardedVideoPlacementName);
    });
    e.rewardedVideoOpened = on([](IronSourceManager*) {});
    e.rewardedVideoStarted = on([](IronSourceManager*) {});
    e.rewardedVideoEnded = on([](IronSourceManager*) {});
    e.rewardedVideoRewarded = on([](IronSourceManager* me, const std::string&) { me->EndRewardedVideo(kSTATE::Rewarded); });
    // A state of Rewarded means the caller has had its answer, so only the indicator goes;
    // otherwise the video was left early and Cancel is reported.
    e.rewardedVideoClosed = on([](IronSourceManager* me) {
        if (me->m_RewardedVideoState != kSTATE::Rewarded) me->EndRewardedVideo(kSTATE::Cancel);
        else me->LoadAds(false);
    });
    e.rewardedVideoShowFailed = on([](IronSourceManager* me, const std::string& error) {
        Log::Warning(kWhere, "rewarded video show failed: " + error);
        me->EndRewardedVideo(kSTATE::NotLoaded);
    });
    e.bannerLoaded = on([](IronSourceManager* me) { me->m_IsLoadedBanner = true; });
    e.interstitialReady = on([](IronSourceManager* me) {
        if (!me->m_bInterstitialRequest) return;
        if (AdNetwork* n = me->Network()) n->ShowInterstitial(me->m_sInterstitialPlacementName);
    });
    e.interstitialLoadFailed = on([](IronSourceManager* me, const std::string&) { me->EndInterstitial(); });
    e.interstitialShowFailed = on([](IronSourceManager* me, const std::string&) { me->EndInterstitial(); });
    e.interstitialClosed = on([](IronSourceManager* me) { me->EndInterstitial(); });
    PlatformServices::Ads()->SetEvents(std::move(e));
}

void IronSourceManager::ShowOfferwall(std::function<void(int)> _rewardCallback) {
    m_RewardCallback = std::move(_rewardCallback);
    AdNetwork* n = Network();
    if (!n) return;
    LoadAds(true);
    if (n->IsOfferwallAvailable()) {
        m_bShowRequest = false;
        n->ShowOfferwall(m_OfferwallPlacementName);
    } else {
        m_bShowRequest = true;
        m_fOfferwallWait = 0;
    }
}

void IronSourceManager::ShowRewardedVideo(kAD _placement, std::function<void(kSTATE)> _rewardCallback) {
    AdNetwork* n = Network();
    if (!n) {
        if (_rewardCallback) _rewardCallback(kSTATE::NotLoaded);
        return;
    }
    LoadAds(true);
    // Reset before showing: a Rewarded left from the previous video would make closing this one
    // early look already answered, and the caller would get no Cancel.
    m_RewardedVideoState = kSTATE::None;
    m_RewardedVideoPlacementName = std::string(EnumName(_placement));
    m_RewardedVideoCallback = std::move(_rewardCallback);
    if (n->IsRewardedVideoAvailable()) {
        m_IsShowRewardedVideoRequest = false;
        n->ShowRewardedVideo(m_RewardedVideoPlacementName);
    } else {
        m_IsShowRewardedVideoRequest = true;
        m_fVideoWait = 0;
    }
}

void IronSourceManager::EndRewardedVideo(kSTATE _state) {
    LoadAds(false);
    m_RewardedVideoState = _state;
    m_IsShowRewardedVideoRequest = false;
    // Emptied before the call, so a second end event finds nothing to run and a callback stored
    // during the call is not lost.
    if (auto callback = std::exchange(m_RewardedVideoCallback, nullptr)) callback(_state);
}

void IronSourceManager::ShowBanner(kAD _placement) {
    AdNetwork* n = Network();
    if (!n) return;
    // Until bannerLoaded has set the flag a call loads the banner; later calls display the loaded
    // one and ignore _placement.
    if (m_IsLoadedBanner) n->DisplayBanner();
    else n->LoadBanner(std::string(EnumName(_placement)));
}

void IronSourceManager::HideBanner() {
    if (AdNetwork* n = Network()) n->HideBanner();
}

void IronSourceManager::ShowInterstitial(kAD _placement, std::function<void()> _closeCallback) {
    // Stored before the network check because EndInterstitial runs it at once when there is no
    // network.
    m_InterstitialCloseCallback = std::move(_closeCallback);
    AdNetwork* n = Network();
    if (!n) return EndInterstitial();
    m_sInterstitialPlacementName = std::string(EnumName(_placement));
    m_bInterstitialRequest = true;
    if (n->IsInterstitialReady()) {
        n->ShowInterstitial(m_sInterstitialPlacementName);
    } else {
        LoadAds(true);
        n->LoadInterstitial();
    }
}

void IronSourceManager::EndInterstitial() {
    LoadAds(false);
    m_bInterstitialRequest = false;
    if (auto callback = std::exchange(m_InterstitialCloseCallback, nullptr)) callback();
}

// The timers advance only while their request flag is set, because && skips the addition
// otherwise. At a dt of 0.02 a wait of 10 seconds lasts about 500 frames.
void IronSourceManager::Update(float dt) {
    // A network that never reports availability would leave the player behind the busy
    // overlay for good; a request gives up after kAVAILABILITY_WAIT.
    if (m_IsShowRewardedVideoRequest && (m_fVideoWait += dt) >= kAVAILABILITY_WAIT) {
        Log::Warning(kWhere, "no rewarded video became available for " + m_RewardedVideoPlacementName);
        EndRewardedVideo(kSTATE::NotLoaded);
    }
    if (m_bShowRequest && (m_fOfferwallWait += dt) >= kAVAILABILITY_WAIT) {
        Log::Warning(kWhere, "the offerwall did not become available");
        m_bShowRequest = false;
        LoadAds(false);
    }
}

void IronSourceManager::OnApplicationFocus(bool _focus) {
    if (AdNetwork* n = Network()) n->OnApplicationPause(!_focus);
}

void IronSourceManager::OnDestroy() {
    // Replaces the registered handlers with an empty set; without initialization there are none to
    // remove.
    if (m_bInitialized)
        if (AdNetwork* n = PlatformServices::Ads()) n->SetEvents({});
}
