/*
 * Fills the hook functions of ScriptManager, NetworkManager and DataManager with calls to the
 * advertisement and promotion managers, so those three need not include them. Most hooks look up
 * their manager or platform service when they run, not when they are installed.
 * OfferwallCloverReward separately builds the handler for credited offerwall rewards.
 */
#include "services/AdvertisementHooks.h"

#include "data/DataManager.h"
#include "net/NetworkManager.h"
#include "platform/PlatformServices.h"
#include "services/AnalyticsManager.h"
#include "services/CrossPromotionManager.h"
#include "services/IronSourceManager.h"
#include "services/UIInterstitialAd.h"
#include "story/ScriptManager.h"

namespace {
// Translates the advertisement result into the story's own enum; a state without a counterpart
// here becomes None.
ScriptManager::kVIDEO_RESULT ToStory(IronSourceManager::kSTATE state) {
    switch (state) {
        case IronSourceManager::kSTATE::Rewarded: return ScriptManager::kVIDEO_RESULT::Rewarded;
        case IronSourceManager::kSTATE::NotLoaded: return ScriptManager::kVIDEO_RESULT::NotLoaded;
        case IronSourceManager::kSTATE::Cancel: return ScriptManager::kVIDEO_RESULT::Cancel;
        default: return ScriptManager::kVIDEO_RESULT::None;
    }
}
}  // namespace

void InstallAdvertisementHooks() {
    ScriptManager::Hooks& story = ScriptManager::GetHooks();
    story.showBanner = [] { IronSourceManager::Instance()->ShowBanner(kAD::DefaultBanner); };
    story.hideBanner = [] { IronSourceManager::Instance()->HideBanner(); };
    story.showRewardedVideo = [](kAD placement, std::function<void(ScriptManager::kVIDEO_RESULT)> done) {
        // Wraps the story's callback to translate the state on the way back; an empty callback is
        // allowed.
        IronSourceManager::Instance()->ShowRewardedVideo(placement, [done = std::move(done)](IronSourceManager::kSTATE state) {
            if (done) done(ToStory(state));
        });
    };
    story.fullScreenAdShowing = [] {
        AdNetwork* ads = PlatformServices::Ads();
        OfferwallNetwork* wall = PlatformServices::Offerwall();
        // True when either network covers the screen; a service that is not installed counts as
        // not showing.
        return (ads && ads->IsShowingFullScreen()) || (wall && wall->IsContentShowing());
    };
    story.showInterstitial = [](std::function<void()> onClose) {
        std::optional<BASE_AD_DATA> entry = CrossPromotionManager::Instance()->RandomNotInstalledData();
        // With no promotion to show, the hook returns false and onClose is not called, so the
        // caller has to continue by itself.
        if (!entry) return false;
        UIInterstitialAd::Open(*entry, std::move(onClose));
        return true;
    };

    NetworkManager::Hooks& net = NetworkManager::GetHooks();
    net.hideBanner = [] { IronSourceManager::Instance()->HideBanner(); };
    net.addCrossPromotionRewarded = [](const Json* node) { CrossPromotionManager::Instance()->AddRewarded(node); };
    DataManager::s_OnCrossPromotion = [](const Json* node) {
        CrossPromotionManager* cross = CrossPromotionManager::Instance();
        // ParseToCrossPromotion only adds keys, so DisposeRewarded has to come first; in the other
        // order it would act on the keys just read.
        cross->DisposeRewarded();
        cross->ParseToCrossPromotion(node);
    };
}

std::function<void(int)> OfferwallCloverReward(std::string networkName) {
    // The name is moved into the closure because the reward arrives later. A handler made for
    // "Tapjoy" and called with 30 logs a REWARD of 30 and then requests 30 clovers.
    return [networkName = std::move(networkName)](int reward) {
        AnalyticsManager::Instance()->AdFreeCharge(networkName, reward);
        NetworkManager::Instance()->ReqOfferwallReward(Constants::kITEM_CLOVER, reward);
    };
}
