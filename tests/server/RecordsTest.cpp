/*
 * Checks the plain data records without a server: their default values, what Clear and Reset leave
 * behind, and the trip to JSON text and back. Stored data depends on the field names and enum
 * numbers tested here, so a failure after renaming or renumbering means existing records would be
 * read differently.
 */
#include "data/records/CONFIG_DATA.h"
#include "data/records/SERVER_DATA.h"
#include "data/records/TableRecords.h"
#include "data/records/USER_DATA.h"
#include "engine/meta/RecordText.h"

#include <gtest/gtest.h>

TEST(Records, FreshRecordsHaveTheirDefaults) {
    USER_DATA user;
    EXPECT_EQ(user.ROUND.MAIN_INDEX, 0);
    EXPECT_EQ(user.FOLLOWING.INDEX, 0);
    EXPECT_TRUE(user.ITEM.empty() && user.MAIL.empty() && user.SIDE_STORY.empty());
    CONFIG_DATA config;
    EXPECT_TRUE(config.BGM_SOUND && config.EFFECT_SOUND && config.VIBRATE && config.PUSH && config.VOICE);
    EXPECT_EQ(config.LOGIN_TYPE, kLOGIN_TYPE::None);
    EXPECT_EQ(config.VoiceDownload, kVOICE_DOWNLOAD::None);
    auto stored = RecordFromText<CONFIG_DATA>(R"({"LOGIN_TYPE": 2, "BGM_SOUND": false})");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->LOGIN_TYPE, kLOGIN_TYPE::Google);
    EXPECT_EQ(nm_json::WriteJson(*stored)["LOGIN_TYPE"], 2);  // stored as its number
    // An empty object is valid text, and each missing field takes its default.
    auto fromEmpty = RecordFromText<CONFIG_DATA>("{}");
    ASSERT_TRUE(fromEmpty);
    EXPECT_EQ(*fromEmpty, config);
}

TEST(Records, RoundClearAndReset) {
    ROUND_DATA round;
    round.MAIN_INDEX = 5;
    round.SELECT = {1, 2};
    round.PlayTime = 77;
    round.ConsumeKey = 3;
    round.Reset();
    // Reset starts a round at 1, whereas Clear below goes back to the fresh record's 0.
    EXPECT_EQ(round.MAIN_INDEX, 1);
    EXPECT_TRUE(round.SELECT.empty());
    EXPECT_EQ(round.PlayTime, 0);
    round.Clear();
    EXPECT_EQ(round, ROUND_DATA{});
    FOLLOWING_DATA following;
    following.INDEX = 9;
    following.CUT_SCENE = {4};
    following.Clear();
    EXPECT_EQ(following, FOLLOWING_DATA{});
}

TEST(Records, JsonKeysAreTheFieldNames) {
    MAIL_DATA mail;
    mail.MAIL_ID = 12;
    mail.REWARD = {{1000, 5}};
    mail.OpenURL = "http://x";
    Json j = nm_json::WriteJson(mail);
    const char* keys[] = {"STDT", "EDDT", "MAIL_ID", "OPEN_DT", "OBTAIN_DT", "REWARD", "PLATFORM", "TITLE", "MESSAGE", "TYPE", "OpenURL"};
    // Checked first, so the loop can't run past the end of `keys`.
    ASSERT_EQ(j.size(), std::size(keys));
    size_t i = 0;
    // Compares position by position, so the order of the written fields counts as well as their
    // names.
    for (auto it = j.begin(); it != j.end(); ++it) EXPECT_EQ(it.key(), keys[i++]);
    EXPECT_EQ(j["REWARD"], Json::parse(R"([{"INDEX": 1000, "QTY": 5}])"));
    auto back = RecordFromText<MAIL_DATA>(j.dump());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, mail);

    auto shop = RecordListFromText<SHOP_DATA>(R"([{"INDEX": 3209, "ITEM": [{"INDEX": 2000, "QTY": 3}], "AOS_ID": "7", "ADS": 1}, {}])");
    ASSERT_EQ(shop.size(), 2u);
    // A number sent as a string is accepted for a numeric field.
    EXPECT_EQ(shop[0].AOS_ID, 7);
    EXPECT_EQ(shop[0].ITEM[0].QTY, 3);
    // The empty object isn't skipped; it becomes a record of defaults.
    EXPECT_EQ(shop[1].INDEX, 0);
    EXPECT_TRUE(RecordListFromText<VALUE_DATA>("[]").empty());
}
