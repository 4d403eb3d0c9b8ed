/*
 * Checks that prices and rewards come from the content package published for a given version.
 * Package builds the binary file in memory, the test writes it below a temporary directory as
 * AOS/<version>/scripts, and EconomyTables is pointed at that directory and asked for rules by
 * version. A damaged package and a missing version must both give no rules.
 */
#include "EconomyRules.h"
#include "EconomyTables.h"
#include "ServerRecord.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {
// A content package in the client's layout, as nightmark-pack writes it.
std::string Package(const std::map<std::string, std::string>& assets) {
    // Writes the low byte first: le(258, 2) gives the bytes 02 01.
    auto le = [](uint64_t v, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
        return out;
    };
    std::string index, data;
    for (const auto& [path, bytes] : assets) {
        // The offset is data.size() before the asset is appended, so it marks the asset's start
        // within the data block. After a first asset of 5 bytes, the second gets offset 5.
        index += le(path.size(), 2) + path + le(data.size(), 8) + le(bytes.size(), 8);
        data += bytes;
    }
    return "NMPK" + le(1, 4) + le(assets.size(), 4) + index + data;
}
}  // namespace

TEST(EconomyRules, TheServedScriptsPackageOfTheCurrentVersionGivesThePrices) {
    TempDir dir;
    // The tables sit directly under this prefix. The entry in Korean/ has a table's file name but
    // no JSON, and must not spoil the rules.
    const std::string prefix = "Assets/Editor Default Resources/BundleResources/Scripts/";
    std::filesystem::create_directories(dir.Path() / "AOS" / "3");
    std::ofstream(dir.Path() / "AOS" / "3" / "scripts", std::ios::binary)
        << Package({{prefix + "VALUE.json", R"([{"INDEX": 621000, "VALUE": 7}])"},
                    {prefix + "DIRECTION_SEQ.json", R"([{"INDEX": 201, "TYPE": 5, "QTY": 3}, {"INDEX": 101, "TYPE": 2}])"},
                    {prefix + "ADS.json", R"([{"AOS_SCHEME": "com.example.moon puzzle", "ITEM_CODE": 2000, "ITEM_QTY": 20}])"},
                    {prefix + "Korean/VALUE.json", "not a table"}});
    std::filesystem::create_directories(dir.Path() / "AOS" / "4");
    std::ofstream(dir.Path() / "AOS" / "4" / "scripts", std::ios::binary) << "NMPK broken";

    Json record = ServerRecord::Default(2);
    ServerRecord::SetVersion(record, 13, 2);
    ServerRecord::SetVersion(record, 20, 3);  // the newest client plays version 3
    EXPECT_EQ(EconomyTables::CurrentVersion(record), 3);

    EconomyTables tables(dir.Path(), {});
    auto rules = tables.ForVersion(3);
    ASSERT_TRUE(rules);
    EXPECT_EQ(rules->Value(621000), 7);
    EXPECT_EQ(rules->SideStoryPrice(201), 3);
    EXPECT_EQ(rules->SideStoryPrice(101), std::nullopt) << "a main episode is not for sale";
    // The key is the client's escaped package name.
    ASSERT_TRUE(rules->PromotionReward("com%2Eexample%2Emoon%2Bpuzzle"));
    // Dots appear as %2E, and the space of AOS_SCHEME as %2B, an escaped plus sign.
    EXPECT_EQ(rules->PromotionReward("com%2Eexample%2Emoon%2Bpuzzle")->qty, 20);
    EXPECT_EQ(tables.ForVersion(4), nullptr) << "a damaged package prices nothing";
    EXPECT_EQ(tables.ForVersion(9), nullptr) << "an unpublished version has no tables";
}
