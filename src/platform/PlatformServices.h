#pragma once
#include "platform/AccountService.h"
#include "platform/AdNetwork.h"
#include "platform/AdSimulationSettings.h"
#include "platform/AnalyticsService.h"
#include "platform/FacebookClient.h"
#include "platform/GoogleGameService.h"
#include "platform/HostActivity.h"
#include "platform/OfferwallNetwork.h"
#include "platform/StoreClient.h"
#include "platform/TwitterClient.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The outside services the game reaches, as installed for this run: the stand-ins of this
// machine at start-up, test doubles in tests. Each getter returns null until one is installed.
class PlatformServices {
public:
    struct StandInSettings {
        std::string serverBaseUrl;               // nightmark-server, e.g. "http://127.0.0.1:8080"
        std::vector<std::string> installedApps;  // application ids the host reports installed
        std::vector<std::string> achievementIds; // the game service's achievement ids
        std::string storeKey;                    // signs the stand-in store's receipts (the game server's store key)
        std::string rewardCallbackKey;           // signs the ad networks' reward calls to the game server; empty: none
        std::map<std::string, std::string> storePrices;  // the stand-in store's product list: product id → price as shown
    };
    // Installs every stand-in of this machine (after Application::Configure); `ads` says how
    // the simulated ad networks answer.
    static void InstallStandIns(const StandInSettings& settings, const AdSimulationSettings& ads = {});

    static AccountService* Account() { return s_Account.get(); }
    static GoogleGameService* Google() { return s_Google.get(); }
    static FacebookClient* Facebook() { return s_Facebook.get(); }
    static TwitterClient* Twitter() { return s_Twitter.get(); }
    static AnalyticsService* Analytics() { return s_Analytics.get(); }
    static HostActivity* Host() { return s_Host.get(); }
    static AdNetwork* Ads() { return s_Ads.get(); }
    static OfferwallNetwork* Offerwall() { return s_Offerwall.get(); }
    static StoreClient* Store() { return s_Store.get(); }

    static void SetAccount(std::unique_ptr<AccountService> s) { s_Account = std::move(s); }
    static void SetGoogle(std::unique_ptr<GoogleGameService> s) { s_Google = std::move(s); }
    static void SetFacebook(std::unique_ptr<FacebookClient> s) { s_Facebook = std::move(s); }
    static void SetTwitter(std::unique_ptr<TwitterClient> s) { s_Twitter = std::move(s); }
    static void SetAnalytics(std::unique_ptr<AnalyticsService> s) { s_Analytics = std::move(s); }
    static void SetHost(std::unique_ptr<HostActivity> s) { s_Host = std::move(s); }
    static void SetAds(std::unique_ptr<AdNetwork> s) { s_Ads = std::move(s); }
    static void SetOfferwall(std::unique_ptr<OfferwallNetwork> s) { s_Offerwall = std::move(s); }
    static void SetStore(std::unique_ptr<StoreClient> s) { s_Store = std::move(s); }
    // Drops every service (tests).
    static void Reset();

    // The game account's current ID token, empty when signed out.
    static std::string AccountIdToken() { return s_Account ? s_Account->IdToken() : std::string(); }

private:
    static inline std::unique_ptr<AccountService> s_Account;
    static inline std::unique_ptr<GoogleGameService> s_Google;
    static inline std::unique_ptr<FacebookClient> s_Facebook;
    static inline std::unique_ptr<TwitterClient> s_Twitter;
    static inline std::unique_ptr<AnalyticsService> s_Analytics;
    static inline std::unique_ptr<HostActivity> s_Host;
    static inline std::unique_ptr<AdNetwork> s_Ads;
    static inline std::unique_ptr<OfferwallNetwork> s_Offerwall;
    static inline std::unique_ptr<StoreClient> s_Store;
};
