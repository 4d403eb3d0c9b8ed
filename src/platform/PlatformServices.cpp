/*
 * Builds the local and server-backed services and hands each to its static owner. The account
 * service feeds the others: they receive functions that look up the current account when called,
 * so a later sign-in or sign-out is seen without reinstalling anything.
 */
#include "platform/PlatformServices.h"

#include "platform/LocalAdNetwork.h"
#include "platform/LocalGoogleGameService.h"
#include "platform/LocalHostActivity.h"
#include "platform/LocalOfferwallNetwork.h"
#include "platform/LocalSocialClients.h"
#include "platform/LocalStore.h"
#include "platform/ServerAccountService.h"
#include "platform/ServerAnalytics.h"

void PlatformServices::InstallStandIns(const StandInSettings& settings, const AdSimulationSettings& ads) {
    ServerAccountService::Options account;
    account.baseUrl = settings.serverBaseUrl;
    SetAccount(std::make_unique<ServerAccountService>(account));
    SetGoogle(std::make_unique<LocalGoogleGameService>(
        LocalGoogleGameService::Options{settings.serverBaseUrl, &PlatformServices::AccountIdToken, settings.achievementIds}));
    SetFacebook(std::make_unique<LocalFacebookClient>());
    SetTwitter(std::make_unique<LocalTwitterClient>());
    SetAnalytics(std::make_unique<ServerAnalytics>(ServerAnalytics::Options{settings.serverBaseUrl, {}, &PlatformServices::AccountIdToken}));
    SetHost(std::make_unique<LocalHostActivity>(LocalHostActivity::Options{{}, settings.installedApps}));
    // Both networks stay in local pointers of their concrete type until configured, because
    // OfferwallNetwork has no SetRewardCallback and the pointers are empty once moved into SetAds
    // and SetOfferwall.
    auto ads1 = std::make_unique<LocalAdNetwork>(ads);
    auto ads2 = std::make_unique<LocalOfferwallNetwork>(ads);
    // Needs both the key and the address; with either one empty, the networks keep their default
    // RewardCallback, whose Enabled() is false.
    if (!settings.rewardCallbackKey.empty() && !settings.serverBaseUrl.empty()) {
        RewardCallback callback{settings.serverBaseUrl, settings.rewardCallbackKey, [] {
                                    return s_Account ? s_Account->CurrentUserId().value_or(std::string()) : std::string();
                                }};
        ads1->SetRewardCallback(callback);
        ads2->SetRewardCallback(callback);
    }
    SetAds(std::move(ads1));
    SetOfferwall(std::move(ads2));
    SetStore(std::make_unique<LocalStore>(settings.storeKey, settings.storePrices));
}

// Services that ask for the account after it is dropped get an empty string, since both lookups
// test s_Account first.
void PlatformServices::Reset() {
    s_Account.reset();
    s_Google.reset();
    s_Facebook.reset();
    s_Twitter.reset();
    s_Analytics.reset();
    s_Host.reset();
    s_Ads.reset();
    s_Offerwall.reset();
    s_Store.reset();
}
