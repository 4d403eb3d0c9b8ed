#include "core/DeploymentSettings.h"

#include <gtest/gtest.h>

// One rule for the three server addresses: a base address, the client adds the path.
TEST(DeploymentSettingsTest, ServerAddressesAreBasesTheClientAddsThePathTo) {
    struct Case {
        const char* game;
        const char* auth;
        const char* content;
        const char* gameAddress;
        const char* authBase;
        const char* contentAddress;
    } cases[] = {
        {"http://h:1", "", "", "http://h:1/game", "http://h:1", "http://h:1/content"},
        {"http://h:1/", "http://a:2", "http://c:3", "http://h:1/game", "http://a:2", "http://c:3/content"},
        {"https://h/nm", "https://a/x/", "https://c/y//", "https://h/nm/game", "https://a/x", "https://c/y/content"},
        // A base that already ends in its service's path is used as given.
        {"http://h/game", "http://a/auth", "http://c/content/", "http://h/game", "http://a", "http://c/content"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.game);
        DeploymentSettings d;
        d.GAME_SERVER_URL = c.game;
        d.AUTH_SERVER_URL = c.auth;
        d.CONTENT_SERVER_URL = c.content;
        EXPECT_EQ(d.GameAddress(), c.gameAddress);
        EXPECT_EQ(d.AuthBase(), c.authBase);
        EXPECT_EQ(d.ContentAddress(), c.contentAddress);
    }
}

#ifdef NM_GAMEDATA_DIR
#include "data/records/TableRecords.h"
#include "engine/meta/RecordJson.h"

#include <fstream>
#include <sstream>

// The stand-in store prices every store entry of the sample shop, and a settings file names
// its own list in place of it.
TEST(DeploymentSettingsTest, TheStandInStorePricesEverySampleStoreEntryUnlessTheSettingsListTheirOwn) {
    std::ifstream in(std::string(NM_GAMEDATA_DIR) + "/Scripts/SHOP.json");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<SHOP_DATA> shop;
    ASSERT_TRUE(nm_json::ReadJson(Json::parse(text.str()), shop));
    ASSERT_FALSE(shop.empty());
    const DeploymentSettings defaults;
    for (const SHOP_DATA& entry : shop)
        if (entry.ADS == 0) EXPECT_TRUE(defaults.STAND_IN_STORE_PRICES.count(std::to_string(entry.AOS_ID))) << entry.AOS_ID;

    DeploymentSettings own;
    ASSERT_TRUE(nm_json::ReadJson(Json::parse(R"({"STAND_IN_STORE_PRICES": {"7001": "$0.99"}})"), own));
    EXPECT_EQ(own.STAND_IN_STORE_PRICES, (std::map<std::string, std::string>{{"7001", "$0.99"}}));
}
#endif
