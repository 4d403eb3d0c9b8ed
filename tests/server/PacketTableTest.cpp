/*
 * Takes one account through a chain of update packets against a running server, reading the whole
 * record back after each and checking it. The steps build on each other: the mail sent at the
 * start pays for later purchases, and story progress, item counts and spending totals carry over,
 * so a step can't be moved or changed alone. At the end the item counts are derived a second time
 * from the ledger in the same database and compared with the record.
 */
#include "Admin.h"
#include "ServerFixture.h"

#include "Storage.h"

#include <functional>
#include <map>
#include <set>
#include <sstream>

// The client's update packets, in the order a player meets them, each followed by what the
// stored record must then hold.
TEST_P(ServerTest, EveryClientPacketLeavesTheRecordTheClientExpects) {
    TestAccount a = m_Client->SignUp();
    m_Client->GetAll(a);
    std::ostringstream out, err;
    // These 20 of item 1000 and 10 of item 2000 are the starting balance for everything below.
    ASSERT_EQ(Admin::Run({"--db", DbUrl(), "send-mail", "--to", a.uid, "--title", "gift", "--reward", "1000:20", "--reward", "2000:10"},
                         out, err),
              0)
        << err.str();
    // Takes the number the command prints and drops what follows it, such as the line end, so it
    // can serve as a JSON key.
    const std::string mail = std::to_string(std::stoll(out.str()));
    const std::string ts = "1700000000000";
    // Prices and rewards of the sample content: choice 10221 costs 3 clovers, side story 201 3
    // keys, renaming 5 keys; journal step 1 pays 5 clovers, a share 5, the tutorial 10, the
    // moonpuzzle promotion 20, follow entry 3209 ten.
    struct Step {
        const char* name;
        std::string packet;
        // Gets the record as read back from the server after the update, not the update's own
        // answer.
        std::function<void(const Json& r)> check;
    };
    const Step steps[] = {
        {"SavePlayTime", R"({"ROUND": {"PlayTime": 61.5}})",
         [](const Json& r) { EXPECT_DOUBLE_EQ(r["ROUND"]["PlayTime"].get<double>(), 61.5); }},
        {"ReqInputNickName", R"({"NICK": "민수"})", [](const Json& r) { EXPECT_EQ(r["NICK"], "민수"); }},
        {"ReqOpenMail", R"({"MAIL": {")" + mail + R"(": {"OPEN_DT": )" + ts + "}}}",
         [&](const Json& r) { EXPECT_EQ(r["MAIL"][mail]["OPEN_DT"], 1700000000000); }},
        {"ReqObtainMail", R"({"MAIL": {")" + mail + R"(": {"OBTAIN_DT": )" + ts + R"(}}, "ITEM": {"1000": 20, "2000": 10}})",
         [&](const Json& r) {
             EXPECT_EQ(r["MAIL"][mail]["OBTAIN_DT"], 1700000000000);
             // The packet sent only OBTAIN_DT, so the title shows that it was merged into the
             // stored mail and didn't replace it.
             EXPECT_EQ(r["MAIL"][mail]["TITLE"], "gift");
             EXPECT_EQ(r["ITEM"]["2000"], 10);
         }},
        {"ReqBuySelect", R"({"ITEM": {"10221": 1, "2000": 7}, "CONSUME_ITEM": {"2000": 3}, "ROUND": {"ConsumeClover": 3}})",
         [](const Json& r) {
             EXPECT_EQ(r["ITEM"]["10221"], 1);
             EXPECT_EQ(r["ROUND"]["ConsumeClover"], 3);
             // Still there from the first step, although this packet's ROUND held only
             // ConsumeClover: nested objects are merged too.
             EXPECT_DOUBLE_EQ(r["ROUND"]["PlayTime"].get<double>(), 61.5);
         }},
        {"ReqSaveStoryData",
         R"({"FOLLOWING": {"INDEX": 101, "TYPE": 2, "SCRIPT_INDEX": 12, "BAD_INDEX": 9401, "BAD_SCRIPT_INDEX": 3,
             "NEXT_DIR_INDEX": 0, "SELECT": {"10221": )" + ts + R"(}, "CUT_SCENE": {"7": )" + ts + "}}}",
         [](const Json& r) { EXPECT_EQ(r["FOLLOWING"]["SCRIPT_INDEX"], 12); }},
        {"ReqBadEnding",
         R"({"ROUND": {"COMPLETE_STORY": {"9401": )" + ts + R"(}}, "FOLLOWING": {"BAD_INDEX": 0, "BAD_SCRIPT_INDEX": 0},
             "COMPLETE_BAD_ENDING_COUNT": 1})",
         [](const Json& r) {
             // Kept from the step before; this packet changed only the two BAD_ members of
             // FOLLOWING.
             EXPECT_EQ(r["FOLLOWING"]["INDEX"], 101);
             EXPECT_EQ(r["FOLLOWING"]["BAD_INDEX"], 0);
             EXPECT_EQ(r["COMPLETE_BAD_ENDING_COUNT"], 1);
         }},
        {"ReqFinishStory",
         R"({"FOLLOWING": null, "ROUND": {"MAIN_INDEX": 2, "COMPLETE_STORY": {"101": )" + ts + R"(}, "SELECT": {"10221": )" + ts +
             R"(}, "CUT_SCENE": {"7": )" + ts + "}}}",
         [](const Json& r) {
             // A null for FOLLOWING is stored and reads back as null, while a null for a single
             // mail removes that entry, as ReqDeleteMail expects further down.
             EXPECT_TRUE(r["FOLLOWING"].is_null());
             EXPECT_EQ(r["ROUND"]["MAIN_INDEX"], 2);
             // 9401 came with ReqBadEnding and 101 with this packet, so completed stories add up
             // by key.
             EXPECT_TRUE(r["ROUND"]["COMPLETE_STORY"].contains("101") && r["ROUND"]["COMPLETE_STORY"].contains("9401"));
         }},
        {"ReqStartInvestigation", R"({"INVESTIGATION_QTY": 1, "INVESTIGATION_DT": ")" + ts + R"(", "ITEM": {"2000": 12}})",
         [](const Json& r) { EXPECT_EQ(r["INVESTIGATION_DT"], 1700000000000); }},
        {"ReqBuySideStory",
         R"({"SIDE_STORY": {"201": )" + ts + R"(}, "ITEM": {"1000": 17}, "CONSUME_ITEM": {"1000": 3}, "ROUND": {"ConsumeKey": 3}})",
         [](const Json& r) {
             EXPECT_TRUE(r["SIDE_STORY"].contains("201"));
             EXPECT_EQ(r["ROUND"]["ConsumeKey"], 3);
             // The clovers spent on the choice stay on record beside the keys spent here.
             EXPECT_EQ(r["ROUND"]["ConsumeClover"], 3);
         }},
        {"ReqFinishSideStory", R"({"SIDE_FOLLOWING": null, "ROUND": {"COMPLETE_STORY": {"201": )" + ts + "}}}",
         [](const Json& r) { EXPECT_TRUE(r["ROUND"]["COMPLETE_STORY"].contains("201")); }},
        {"ReqSharedReward", R"({"TWITTER_SHARED": {"301": )" + ts + R"(}, "ITEM": {"2000": 17}})",
         [](const Json& r) { EXPECT_TRUE(r["TWITTER_SHARED"].contains("301")); }},
        {"ReqImageSelectTutorial", R"({"TUTORIAL": 1, "ITEM": {"2000": 27}})", [](const Json& r) { EXPECT_EQ(r["TUTORIAL"], 1); }},
        {"ReqCrossPromotionReward", R"({"CROSS_PROMOTION": {"com%2Eexample%2Emoonpuzzle": )" + ts + R"(}, "ITEM": {"2000": 47}})",
         [](const Json& r) { EXPECT_TRUE(r["CROSS_PROMOTION"].contains("com%2Eexample%2Emoonpuzzle")); }},
        {"ReqReview", R"({"Review": 1})", [](const Json& r) { EXPECT_EQ(r["Review"], 1); }},
        {"follow entry",
         R"({"MAIL": {"1700000000555": {"MAIL_ID": 1700000000555, "TITLE": "t", "MESSAGE": "m", "TYPE": 1,
             "REWARD": [{"INDEX": 2000, "QTY": 10}], "TRANSACTION_ID": "", "RESTORE": false}},
             "PURCHASE": {"3209": {"1700000000555": ""}}, "PAYLOAD": "0b7e3c9a-1111-4222-8333-444455556666"})",
         [](const Json& r) {
             // This mail is never collected, so its ten clovers appear neither in the item count
             // nor in the ledger.
             EXPECT_EQ(r["MAIL"]["1700000000555"]["TYPE"], 1);
             EXPECT_TRUE(r["PURCHASE"]["3209"].contains("1700000000555"));
         }},
        {"ReqDeleteMail", R"({"MAIL": {")" + mail + R"(": null}})", [&](const Json& r) { EXPECT_FALSE(r["MAIL"].contains(mail)); }},
        {"ReqInputNickName (rename)", R"({"NICK": "지수", "ITEM": {"1000": 12}, "CONSUME_ITEM": {"1000": 8}, "ROUND": {"ConsumeKey": 8}})",
         [](const Json& r) { EXPECT_EQ(r["NICK"], "지수"); }},
        {"ReqResetMainStory",
         R"({"SYNTHESIS": {"COMPLETE_COUNT": 1, "COMPLETE_STORY": {"101": )" + ts + R"(, "9401": )" + ts + R"(, "201": )" + ts +
             R"(}, "CUT_SCENE": {"7": )" + ts + R"(}, "SELECT": {"10221": )" + ts + R"(}},
             "FOLLOWING": null, "ROUND": null, "COMPLETE_NORMAL_ENDING_COUNT": 1})",
         [](const Json& r) {
             // Clearing the round must leave everything outside it alone: the checks below find
             // the items and spending totals unchanged.
             EXPECT_TRUE(r["ROUND"].is_null());
             EXPECT_EQ(r["SYNTHESIS"]["COMPLETE_COUNT"], 1);
             EXPECT_EQ(r["SYNTHESIS"]["COMPLETE_STORY"].size(), 3u);
             EXPECT_EQ(r["COMPLETE_NORMAL_ENDING_COUNT"], 1);
             EXPECT_EQ(r["ITEM"].size(), 3u);
             // 20 from the mail, less 3 for the side story and 5 for the rename.
             EXPECT_EQ(r["ITEM"]["1000"], 12);
             // 10 from the mail - 3 for the choice + 5 for the investigation + 5 for the share +
             // 10 for the tutorial + 20 for the promotion = 47.
             EXPECT_EQ(r["ITEM"]["2000"], 47);
             EXPECT_EQ(r["ITEM"]["10221"], 1);
             // Members in any order: a record kept in memory keeps the order they were added in.
             EXPECT_EQ(r["CONSUME_ITEM"].size(), 2u);
             // Packets carry running totals, not single amounts: 3 keys for the side story and 5
             // for the rename make 8.
             EXPECT_EQ(r["CONSUME_ITEM"]["1000"], 8);
             EXPECT_EQ(r["CONSUME_ITEM"]["2000"], 3);
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // The report has to arrive before the update that claims the five clovers, which raises
        // the count from 7 to 12.
        if (std::string(step.name) == "ReqStartInvestigation") ReportVideo(a);  // its rewarded video, as the ad network reports it
        // Read again for each step, since the check at the end of the last one also called GetAll,
        // which can hand out a new DT.
        int64_t dt = m_Client->GetAll(a)["DT"];
        Json answer = m_Client->Update(a, dt, step.packet);
        // Stops the test at the first refused packet, because the later steps need its result.
        ASSERT_EQ(ErrorOf(answer), 0) << answer.dump();
        step.check(m_Client->GetAll(a));
    }

    // The ledger alone gives every count: each row's balance follows from the one before.
    std::string error;
    auto storage = Storage::Open(DbUrl(), error, 1);
    ASSERT_TRUE(storage) << error;
    auto ledger = storage->Ledger(a.uid);
    ASSERT_TRUE(ledger);
    std::map<int, int64_t> derived;
    std::set<std::string> sources;
    for (const auto& row : *ledger) {
        // Keeps a running sum for each item, so the rows must come in the order they were written.
        // Item 2000 starts with +10 and -3, which has to show balances of 10 and 7.
        derived[row.entry.item] += row.entry.delta;
        EXPECT_EQ(row.entry.balance, derived[row.entry.item]) << "row " << row.seq;
        sources.insert(row.entry.source);
    }
    Json items = m_Client->GetAll(a)["ITEM"];
    // The loop below visits only the items found in the ledger; equal sizes make sure the record
    // holds no others.
    ASSERT_EQ(derived.size(), items.size());
    // An item missing from the record reads as -1 and so fails the comparison.
    for (const auto& [item, count] : derived) EXPECT_EQ(items.value(std::to_string(item), -1), count) << item;
    // The complete set, so a change booked under an unexpected source fails as well as a missing
    // one.
    EXPECT_EQ(sources, (std::set<std::string>{"mail", "choice", "investigation", "side_story", "share", "tutorial", "promotion", "rename"}));
    std::ostringstream printed, printErr;
    ASSERT_EQ(Admin::Run({"--db", DbUrl(), "ledger", a.uid}, printed, printErr), 0) << printErr.str();
    EXPECT_NE(printed.str().find("side_story\t201"), std::string::npos) << printed.str();
}
