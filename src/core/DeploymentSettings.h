#pragma once
#include "engine/meta/Record.h"
#include "platform/AdSimulationSettings.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

// Deployment settings: addresses, application ids, keys and page addresses. Read from one
// JSON file; every key that is absent keeps its safe default (empty server addresses mean the
// embedded server, empty keys mean the feature talks to its local stand-in only).
struct DeploymentSettings {
    std::string GAME_SERVER_URL;     // base address of /game/...; empty: the embedded server
    std::string CONTENT_SERVER_URL;  // base address of /content/...; empty: the game server's
    std::string AUTH_SERVER_URL;     // base address of /auth/...; empty: the game server's
    std::string TWITTER_URL = "https://twitter.example/nightmark_game";
    std::string TWITTER_OAUTH_TOKEN;
    std::string TWITTER_OAUTH_TOKEN_SECRET;
    std::string TWITTER_CONSUMER_KEY;
    std::string TWITTER_CONSUMER_SECRET;
    std::string APP_ID = "com.nightmark.mystery";
    std::string FACEBOOK_ID = "nightmarkgame";
    std::string FACEBOOK_APP_ID;
    std::string FACEBOOK_PAGE_URL = "https://facebook.example/nightmarkgame";
    std::string OFFERWALL_APP_KEY;
    std::string FAQ_URL = "https://nightmark.example/faq";
    // Application ids the stand-in host reports as installed (promotion rewards, sharing).
    std::vector<std::string> INSTALLED_APPS;
    // How the simulated ad networks answer (availability, failures, credits).
    AdSimulationSettings AD_SIMULATION;
    // With a separate game server: the keys its --store-key-file and --callback-key-file hold,
    // which the stand-in store and ad networks sign with (the embedded server makes its own).
    std::string STAND_IN_STORE_KEY;
    std::string STAND_IN_CALLBACK_KEY;
    // The stand-in store's product list: product id → price as the store shows it. The default
    // lists the sample content's products; a run with other content names its own.
    std::map<std::string, std::string> STAND_IN_STORE_PRICES = {{"3101", "₩1,900"}, {"3102", "₩5,500"}, {"3103", "₩4,900"},
                                                                {"3104", "₩3,300"}, {"3301", "₩3,900"}, {"3302", "₩9,900"}};
    NM_RECORD(DeploymentSettings, GAME_SERVER_URL, CONTENT_SERVER_URL, AUTH_SERVER_URL, TWITTER_URL, TWITTER_OAUTH_TOKEN,
              TWITTER_OAUTH_TOKEN_SECRET, TWITTER_CONSUMER_KEY, TWITTER_CONSUMER_SECRET, APP_ID, FACEBOOK_ID, FACEBOOK_APP_ID,
              FACEBOOK_PAGE_URL, OFFERWALL_APP_KEY, FAQ_URL, INSTALLED_APPS, AD_SIMULATION, STAND_IN_STORE_KEY,
              STAND_IN_CALLBACK_KEY, STAND_IN_STORE_PRICES)

    // Every server address above is a base address: scheme, host, optional port and path
    // prefix ("https://example.org", "http://127.0.0.1:8080/nightmark"), a trailing slash
    // allowed. The client adds the service's path: "/game" to GAME_SERVER_URL, "/auth" to
    // AUTH_SERVER_URL and "/content" to CONTENT_SERVER_URL; an empty account or content
    // address means the game server's base. A base that already ends in its service's path
    // ("https://cdn.example/content", as CONTENT_SERVER_URL was once given) is used as it is.
    std::string GameAddress() const;     // "…/game"
    std::string AuthBase() const;        // without "/auth": the account service adds "/auth/…"
    std::string ContentAddress() const;  // "…/content"
    // `base` with its trailing slashes removed and "/" + `service` added unless already there.
    static std::string ServiceAddress(std::string base, std::string_view service);

    // The settings of this run (defaults until Load).
    static DeploymentSettings& Current();
    // Reads `path`; a missing file keeps the defaults, a malformed one is logged and ignored.
    static bool Load(const std::string& path);
};
