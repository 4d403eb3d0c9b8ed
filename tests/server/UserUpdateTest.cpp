/*
 * Checks how a player's stored record changes when a packet of partial updates arrives, by passing
 * hand-written JSON to UserUpdate::Apply and comparing what comes back. A call takes a record, a
 * packet, a fixed time and sometimes economy rules, and returns the new record, an answer for the
 * client, an error code and ledger rows for item movements. Most tests start from one shared
 * record, so their expected counts follow from that helper. The last tests cover server mail,
 * which edits a record in place, and the WireCheck helpers for keys and nesting depth.
 */
#include "EconomyRules.h"
#include "ServerError.h"
#include "UserUpdate.h"
#include "WireCheck.h"

#include <gtest/gtest.h>

namespace {
// Fixed clock in milliseconds, so mail windows can be placed around it exactly: one day later is
// kNOW + 86400000.
constexpr int64_t kNOW = 1700000000000;

// The expected numbers in the tests depend on these: item 1000 has 10 held, 3 consumed in total
// and 2 of those in this round, and mail 12 is neither opened nor obtained. Changing a value here
// means recalculating the tests that use it.
Json RecordWithKeys() {
    Json r = UserUpdate::NewRecord(42);
    r["ITEM"] = {{"1000", 10}, {"2000", 5}};
    r["CONSUME_ITEM"] = {{"1000", 3}};
    r["ROUND"] = {{"MAIN_INDEX", 3}, {"SELECT", {{"11", 1}}}, {"COMPLETE_STORY", Json::object()},
                  {"CUT_SCENE", Json::object()}, {"PlayTime", 100}, {"ConsumeClover", 0}, {"ConsumeKey", 2}};
    r["MAIL"] = {{"12", {{"MAIL_ID", 12}, {"TITLE", "hello"}, {"OPEN_DT", 0}, {"OBTAIN_DT", 0}, {"TYPE", 0}}}};
    // No payload has been used yet. This member stays on the server side, as the delivery test
    // checks that PublicView drops it.
    r["_PAYLOAD"] = Json::array();
    return r;
}

// Side stories 3 (free) and 5 (4 keys), follow entry 3209 (5 clovers, once).
const EconomyContext& Economy() {
    // The context below keeps only the raw pointer from rules.get(), so the rules must live at
    // least as long. As function statics, both are built once, on the first call, and are
    // destroyed in reverse order, context first.
    static const auto rules = EconomyRules::FromTables(
        {{"DIRECTION_SEQ", Json::parse(R"([{"INDEX": 3, "TYPE": 5, "QTY": 0}, {"INDEX": 5, "TYPE": 5, "QTY": 4}])")},
         {"SHOP", Json::parse(R"([{"AOS_ID": 3209, "ADS": 1, "MAX_PURCHASE": 1, "ITEM": [{"INDEX": 2000, "QTY": 5}]}])")}});
    static const EconomyContext context{rules.get(), false, ""};
    return context;
}
}  // namespace

// A packet carries new totals, not differences. The price of 4 shows up three times: 10 - 4 = 6
// held, 3 + 4 = 7 consumed in total, and 2 + 4 = 6 consumed in this round.
TEST(UserUpdate, BuyingASideStoryWithKeysMatchesTheClientExample) {
    // 10 keys, 3 spent so far, 2 this round; a side story for 4.
    Json packet = Json::parse(R"({"ITEM": {"1000": 6}, "CONSUME_ITEM": {"1000": 7}, "ROUND": {"ConsumeKey": 6},
                                  "SIDE_STORY": {"5": 1700000000000}})");
    UpdateResult r = UserUpdate::Apply(RecordWithKeys(), packet, kNOW, Economy());
    ASSERT_EQ(r.error, 0) << r.message;
    EXPECT_EQ(r.record["ITEM"], Json::parse(R"({"1000": 6, "2000": 5})"));
    // Just the change in held items makes a ledger row. The two consumption counters moved as well
    // but add no rows of their own.
    ASSERT_EQ(r.ledger.size(), 1u);
    // The delta is signed, new count minus old: 6 - 10 = -4. The balance is the count after the
    // change.
    EXPECT_EQ(r.ledger[0].delta, -4);
    EXPECT_EQ(r.ledger[0].balance, 6);
    EXPECT_EQ(r.ledger[0].source, "side_story");
    EXPECT_EQ(r.record["CONSUME_ITEM"]["1000"], 7);
    EXPECT_EQ(r.record["ROUND"]["ConsumeKey"], 6);
    EXPECT_EQ(r.record["ROUND"]["MAIN_INDEX"], 3);  // fields not named keep their values
    EXPECT_EQ(r.record["SIDE_STORY"], Json::parse(R"({"5": 1700000000000})"));
    // The answer holds each changed part in the record's layout, and the record's DT.
    EXPECT_EQ(r.answer["ITEM"], Json::parse(R"({"1000": 6})"));
    // Maps are answered with the changed keys alone, so item 2000 is absent from ITEM above. ROUND
    // is answered whole, although the packet named one of its fields.
    EXPECT_EQ(r.answer["CONSUME_ITEM"], Json::parse(R"({"1000": 7})"));
    EXPECT_EQ(r.answer["ROUND"], r.record["ROUND"]);
    EXPECT_EQ(r.answer["SIDE_STORY"], Json::parse(R"({"5": 1700000000000})"));
    // 42 is the value the helper gave to NewRecord; the packet did not send it.
    EXPECT_EQ(r.answer["DT"], 42);
    EXPECT_FALSE(r.answer.contains("NICK"));
}

// Null means "reset", but the reset value depends on the part: ROUND and FOLLOWING become null,
// NICK an empty text, TUTORIAL zero, ITEM an empty map, and SYNTHESIS stays an object with its
// count back at 0.
TEST(UserUpdate, NullMemberResetsItsPart) {
    Json packet = Json::parse(R"({"ROUND": null, "FOLLOWING": null, "NICK": null, "ITEM": null, "TUTORIAL": null,
                                  "SYNTHESIS": null})");
    Json base = RecordWithKeys();
    base["ITEM"] = {{"1000", 0}, {"2000", 0}};  // a reset that takes no count away
    // These parts get values other than their reset values first; otherwise the checks below would
    // pass even if the packet did nothing.
    base["TUTORIAL"] = 1;
    base["FOLLOWING"] = {{"INDEX", 4}};
    base["SYNTHESIS"]["COMPLETE_COUNT"] = 2;
    UpdateResult r = UserUpdate::Apply(base, packet, kNOW);
    ASSERT_EQ(r.error, 0) << r.message;
    EXPECT_TRUE(r.record["ROUND"].is_null());
    EXPECT_TRUE(r.record["FOLLOWING"].is_null());
    EXPECT_EQ(r.record["NICK"], "");  // no name yet: clearing it costs nothing
    EXPECT_EQ(r.record["TUTORIAL"], 0);
    EXPECT_EQ(r.record["ITEM"], Json::object());
    EXPECT_EQ(r.record["SYNTHESIS"]["COMPLETE_COUNT"], 0);
    EXPECT_TRUE(r.answer["ROUND"].is_null());
    EXPECT_TRUE(r.answer["FOLLOWING"].is_null());
    // The client merges item counts by code, so a reset item map is answered as zero counts.
    EXPECT_EQ(r.answer["ITEM"], Json::parse(R"({"1000": 0, "2000": 0})"));
}

// Maps merge by key: a value sets its entry, null removes it, and keys not named survive. Here {1:
// 10, 2: 20} with 2 null and 3 set to 30 gives {1: 10, 3: 30}.
TEST(UserUpdate, MapsChangeEntryByEntryAndNullEntriesRemove) {
    Json base = RecordWithKeys();
    base["SIDE_STORY"] = {{"1", 10}, {"2", 20}};
    // The counts are chosen so that no item is gained or lost: 2000 is removed while at 0, and
    // 3103 is set to the 1 it already has. The test is then about merging, not about prices.
    base["ITEM"] = {{"1000", 10}, {"2000", 0}, {"3103", 1}};
    Json packet = Json::parse(R"({"SIDE_STORY": {"2": null, "3": 30}, "ITEM": {"2000": null, "3103": "1"},
                                  "ROUND": {"SELECT": {"11": null, "12": 5}, "PlayTime": 130.5}})");
    UpdateResult r = UserUpdate::Apply(base, packet, kNOW, Economy());
    ASSERT_EQ(r.error, 0) << r.message;
    EXPECT_EQ(r.record["SIDE_STORY"], Json::parse(R"({"1": 10, "3": 30})"));
    EXPECT_EQ(r.record["ITEM"], Json::parse(R"({"1000": 10, "3103": 1})"));  // counts may come as text
    // A removed item is answered as 0 rather than null, and the count sent as text comes back as a
    // number.
    EXPECT_EQ(r.answer["ITEM"], Json::parse(R"({"2000": 0, "3103": 1})"));
    // Maps nested inside ROUND follow the same rule: entry 11 is removed and entry 12 added.
    EXPECT_EQ(r.record["ROUND"]["SELECT"], Json::parse(R"({"12": 5})"));
    EXPECT_DOUBLE_EQ(r.record["ROUND"]["PlayTime"].get<double>(), 130.5);
}

// The first packet creates the resume point, and fields it does not name get defaults, such as 0
// for NEXT_DIR_INDEX and an empty map for COMPLETE_STORY. The second packet then changes single
// fields on top of that.
TEST(UserUpdate, ResumePointStartsFromAFreshRecordAndMergesFields) {
    Json packet = Json::parse(R"({"FOLLOWING": {"INDEX": 7, "TYPE": 2, "SCRIPT_INDEX": 30, "CUT_SCENE": {"4": 1}}})");
    UpdateResult first = UserUpdate::Apply(UserUpdate::NewRecord(1), packet, kNOW);
    ASSERT_EQ(first.error, 0) << first.message;
    EXPECT_EQ(first.record["FOLLOWING"]["NEXT_DIR_INDEX"], 0);
    EXPECT_EQ(first.record["FOLLOWING"]["COMPLETE_STORY"], Json::object());
    // Starts from first.record, so INDEX 7 and cut scene 4 can survive only if the second packet
    // is merged instead of replacing the part.
    UpdateResult second =
        UserUpdate::Apply(first.record, Json::parse(R"({"FOLLOWING": {"BAD_INDEX": 0, "BAD_SCRIPT_INDEX": 0, "CUT_SCENE": {"5": 2}}})"), kNOW);
    ASSERT_EQ(second.error, 0);
    EXPECT_EQ(second.record["FOLLOWING"]["INDEX"], 7);
    EXPECT_EQ(second.record["FOLLOWING"]["CUT_SCENE"], Json::parse(R"({"4": 1, "5": 2})"));
    // The client gets the full merged resume point, not just the three fields it sent.
    EXPECT_EQ(second.answer["FOLLOWING"], second.record["FOLLOWING"]);
}

TEST(UserUpdate, MailThatHasNotStartedIsNeverDeleted) {
    Json record = RecordWithKeys();
    record["MAIL"]["20"] = {{"MAIL_ID", 20}, {"TITLE", "tomorrow"}, {"STDT", kNOW + 86400000}, {"EDDT", 0}, {"TYPE", 0}};
    record["MAIL"]["30"] = {{"MAIL_ID", 30}, {"TITLE", "over"}, {"STDT", kNOW - 2000}, {"EDDT", kNOW - 1000}, {"TYPE", 1}};
    // Deletion can be asked for mail by mail or by resetting the whole part. Both routes must
    // spare mail 20, which starts a day after kNOW, and remove mail 30, which has already ended.
    for (const char* packet : {R"({"MAIL": {"20": null, "30": null}})", R"({"MAIL": null})"}) {
        UpdateResult r = UserUpdate::Apply(record, Json::parse(packet), kNOW);
        ASSERT_EQ(r.error, 0) << r.message;
        EXPECT_EQ(r.record["MAIL"]["20"], record["MAIL"]["20"]) << packet;
        EXPECT_EQ(r.answer["MAIL"]["20"], record["MAIL"]["20"]) << packet;  // the client gets it back
        EXPECT_FALSE(r.record["MAIL"].contains("30")) << packet;
        EXPECT_TRUE(r.answer["MAIL"]["30"].is_null()) << packet;
    }
    // Once its start has come, it goes like any other.
    UpdateResult later = UserUpdate::Apply(record, Json::parse(R"({"MAIL": {"20": null}})"), kNOW + 86400000);
    // The clock now equals the mail's STDT exactly, so this also fixes the boundary: the starting
    // moment itself counts as started.
    EXPECT_FALSE(later.record["MAIL"].contains("20"));
}

// Covers the three changes a packet makes to mail here: setting a stamp on an existing mail,
// removing one with null, and adding a new one together with the purchase that pays for it.
TEST(UserUpdate, MailIsStampedDeletedOrDeliveredOnlyFromTheShop) {
    UpdateResult open = UserUpdate::Apply(RecordWithKeys(), Json::parse(R"({"MAIL": {"12": {"OPEN_DT": 99}}})"), kNOW);
    ASSERT_EQ(open.error, 0) << open.message;
    EXPECT_EQ(open.record["MAIL"]["12"]["OPEN_DT"], 99);
    EXPECT_EQ(open.answer["MAIL"]["12"]["TITLE"], "hello");  // the whole mail is answered

    UpdateResult del = UserUpdate::Apply(RecordWithKeys(), Json::parse(R"({"MAIL": {"12": null}})"), kNOW);
    ASSERT_EQ(del.error, 0);
    EXPECT_FALSE(del.record["MAIL"].contains("12"));
    EXPECT_TRUE(del.answer["MAIL"]["12"].is_null());

    // The follow-entry delivery: an InApp mail, the delivery under PURCHASE and a PAYLOAD.
    Json delivery = Json::parse(R"({
        "MAIL": {"1700000000123": {"MAIL_ID": 1700000000123, "TITLE": "t", "MESSAGE": "m", "TYPE": 1,
                                   "REWARD": [{"INDEX": 2000, "QTY": 5}], "TRANSACTION_ID": "", "RESTORE": false}},
        "PURCHASE": {"3209": {"1700000000123": ""}},
        "PAYLOAD": "6f1c2b1e-0000-4000-8000-000000000001"})");
    // The parts of the delivery agree with each other and with the rules: the reward, 5 of item
    // 2000, equals the shop row for 3209, and the key under PURCHASE is the key of the mail.
    UpdateResult got = UserUpdate::Apply(RecordWithKeys(), delivery, kNOW, Economy());
    ASSERT_EQ(got.error, 0) << got.message;
    const Json& mail = got.record["MAIL"]["1700000000123"];
    EXPECT_EQ(mail["TYPE"], 1);
    EXPECT_EQ(mail["REWARD"], Json::parse(R"([{"INDEX": 2000, "QTY": 5}])"));
    // The packet did not send OBTAIN_DT, so the new mail is completed with 0, meaning not yet
    // obtained.
    EXPECT_EQ(mail["OBTAIN_DT"], 0);
    EXPECT_EQ(got.record["PURCHASE"]["3209"], Json::parse(R"({"1700000000123": ""})"));
    EXPECT_EQ(got.answer["MAIL"]["1700000000123"], mail);
    EXPECT_FALSE(got.answer.contains("PAYLOAD"));
    EXPECT_FALSE(UserUpdate::PublicView(got.record).contains("_PAYLOAD"));

    // The same delivery again (a retried request) is not applied twice.
    UpdateResult again = UserUpdate::Apply(got.record, delivery, kNOW, Economy());
    EXPECT_EQ(again.error, ServerError::kPAYLOAD_REPEATED);
    // The repeat ran on the outcome of the first delivery, so a second application would show up
    // as a difference here.
    EXPECT_EQ(again.record, got.record);

    // Differs from the accepted delivery in TYPE alone, and is applied to a fresh record so that
    // the refusal cannot come from the repeated payload.
    Json notInApp = delivery;
    notInApp["MAIL"]["1700000000123"]["TYPE"] = 0;
    EXPECT_EQ(UserUpdate::Apply(RecordWithKeys(), notInApp, kNOW, Economy()).error, ServerError::kMAIL_REFUSED);
    EXPECT_EQ(got.once.size(), 1u) << "the PAYLOAD is used up for ever";
}

// One packet and the code it must be refused with. The struct does not own its text, so whatever
// the pointer refers to must outlive the table of cases.
struct BadPacket {
    const char* packet;
    int error;
};

TEST(UserUpdate, BadPacketsAreRefusedWithTheirCodeAndChangeNothing) {
    // A named string, because the table stores its c_str(); a temporary would be destroyed before
    // the loop reads it.
    const std::string longNick = "{\"NICK\": \"" + std::string(300, 'a') + "\"}";
    // Some neighbouring cases differ in their code on purpose. Counts may come as text, so "-4" is
    // out of range while "x" is a wrong type, and 1.5 is a wrong type because counts are whole.
    // 3000000000 does not fit a signed 32-bit integer, whose maximum is 2147483647. Keys such as
    // "01" and " 7" are refused, so one number has one spelling.
    const BadPacket cases[] = {
        {R"([1, 2])", ServerError::kPACKET_NOT_OBJECT},
        {R"({"GOLD": 1})", ServerError::kUNKNOWN_MEMBER},
        {R"({"DT": 5})", ServerError::kUNKNOWN_MEMBER},
        {R"({"ErrorCode": 3})", ServerError::kUNKNOWN_MEMBER},
        {R"({"ROUND": {"LEVEL": 3}})", ServerError::kUNKNOWN_MEMBER},
        {R"({"MAIL": {"12": {"TITLE": "changed"}}})", ServerError::kUNKNOWN_MEMBER},
        {R"({"ITEM": {"1000": "x"}})", ServerError::kWRONG_TYPE},
        {R"({"ITEM": {"1000": 1.5}})", ServerError::kWRONG_TYPE},
        {R"({"ITEM": [1, 2]})", ServerError::kWRONG_TYPE},
        {R"({"ROUND": 5})", ServerError::kWRONG_TYPE},
        {R"({"ROUND": {"MAIN_INDEX": "3"}})", ServerError::kWRONG_TYPE},
        {R"({"SIDE_STORY": {"3": "yesterday"}})", ServerError::kWRONG_TYPE},
        {R"({"NICK": 5})", ServerError::kWRONG_TYPE},
        {R"({"TUTORIAL": true})", ServerError::kWRONG_TYPE},
        {R"({"INVESTIGATION_DT": "soon"})", ServerError::kWRONG_TYPE},
        {R"({"MAIL": {"12": 7}})", ServerError::kWRONG_TYPE},
        {R"({"ITEM": {"1000": -1}})", ServerError::kOUT_OF_RANGE},
        {R"({"ITEM": {"1000": "-4"}})", ServerError::kOUT_OF_RANGE},
        {R"({"ITEM": {"1000": 3000000000}})", ServerError::kOUT_OF_RANGE},
        {R"({"CONSUME_ITEM": {"1000": -7}})", ServerError::kOUT_OF_RANGE},
        {R"({"TUTORIAL": -1})", ServerError::kOUT_OF_RANGE},
        {R"({"ROUND": {"PlayTime": -2.5}})", ServerError::kOUT_OF_RANGE},
        {R"({"ITEM": {"abc": 1}})", ServerError::kBAD_KEY},
        {R"({"ITEM": {"-5": 1}})", ServerError::kBAD_KEY},
        {R"({"ITEM": {"01": 1}})", ServerError::kBAD_KEY},
        {R"({"ITEM": {" 7": 1}})", ServerError::kBAD_KEY},
        {R"({"ITEM": {"99999999999": 1}})", ServerError::kBAD_KEY},
        {R"({"FOLLOWING": {"SELECT": {"x": 1}}})", ServerError::kBAD_KEY},
        {R"({"MAIL": {"1e3": null}})", ServerError::kBAD_KEY},
        {R"({"CROSS_PROMOTION": {"": 1}})", ServerError::kBAD_KEY},
        {R"({"PURCHASE": {"7": {"abc": ""}}})", ServerError::kBAD_KEY},
        {R"({"MAIL": {"99": {"OPEN_DT": 1}}})", ServerError::kMAIL_REFUSED},
        {longNick.c_str(), ServerError::kTEXT_TOO_LONG},
        // One bad member spoils the whole packet: the good one before it is not applied either.
        {R"({"ITEM": {"1000": 5}, "NICK": 7})", ServerError::kWRONG_TYPE},
    };
    const Json base = RecordWithKeys();
    for (const auto& c : cases) {
        // Every case fails on the same source lines, so the trace puts the packet into the failure
        // output to tell them apart.
        SCOPED_TRACE(c.packet);
        UpdateResult r = UserUpdate::Apply(base, Json::parse(c.packet), kNOW);
        EXPECT_EQ(r.error, c.error) << r.message;
        EXPECT_FALSE(r.message.empty());
        // Compares the whole record, which also catches a packet that was applied in part before
        // its bad member was found.
        EXPECT_EQ(r.record, base);
    }
}

// A stamp sent as text is stored and answered as a number. The promotion key keeps its %2E as
// sent; it is not decoded to a dot.
TEST(UserUpdate, ScalarsAndTextStampsAreStoredAsNumbers) {
    UpdateResult r = UserUpdate::Apply(
        UserUpdate::NewRecord(1),
        Json::parse(R"({"INVESTIGATION_DT": "1700000000999", "COMPLETE_BAD_ENDING_COUNT": 3, "Review": 1, "NICK": "탐정",
                        "CROSS_PROMOTION": {"com.example%2Egame": 5}})"),
        kNOW);
    ASSERT_EQ(r.error, 0) << r.message;
    EXPECT_EQ(r.record["INVESTIGATION_DT"], 1700000000999);
    EXPECT_EQ(r.answer["INVESTIGATION_DT"], 1700000000999);
    EXPECT_EQ(r.record["COMPLETE_BAD_ENDING_COUNT"], 3);
    EXPECT_EQ(r.record["NICK"], "탐정");
    EXPECT_EQ(r.answer["CROSS_PROMOTION"], Json::parse(R"({"com.example%2Egame": 5})"));
}

TEST(UserUpdate, ServerMailIsDeliveredOncePerAccountWhileValid) {
    // Each mail tries one filter at kNOW: 100 has zeros for both ends of its window, which means
    // no limit, 200 ended at 1000, 300 starts only at 1800000000000, and 400 is held back by its
    // platform.
    Json serverMail = Json::parse(R"({
        "100": {"MAIL_ID": 100, "TITLE": "all", "STDT": 0, "EDDT": 0, "PLATFORM": ""},
        "200": {"MAIL_ID": 200, "TITLE": "ended", "STDT": 0, "EDDT": 1000},
        "300": {"MAIL_ID": 300, "TITLE": "later", "STDT": 1800000000000, "EDDT": 0},
        "400": {"MAIL_ID": 400, "TITLE": "ios", "PLATFORM": "IOS"}})");
    Json record = UserUpdate::NewRecord(1);
    UserUpdate::DeliverServerMail(record, serverMail, kNOW);
    EXPECT_EQ(record["MAIL"].size(), 1u);
    EXPECT_EQ(record["MAIL"]["100"]["TITLE"], "all");
    // Deleted by the player: not delivered again.
    record["MAIL"].erase("100");
    UserUpdate::DeliverServerMail(record, serverMail, kNOW);
    // Still empty although mail 100 is valid, so the memory of a delivery has to be kept somewhere
    // other than the MAIL map.
    EXPECT_TRUE(record["MAIL"].empty());
    // A mail whose window opens later arrives then.
    UserUpdate::DeliverServerMail(record, serverMail, 1800000000001);
    EXPECT_TRUE(record["MAIL"].contains("300"));
}

// DecimalKey takes the largest accepted value as its second argument, and that limit is inclusive:
// 2147483647 passes where 2147483648 gives nullopt. Empty text and a leading sign are refused too.
TEST(WireCheck, DecimalKeysAndDepth) {
    EXPECT_EQ(WireCheck::DecimalKey("0", 10), 0);
    EXPECT_EQ(WireCheck::DecimalKey("2147483647", 2147483647), 2147483647);
    EXPECT_EQ(WireCheck::DecimalKey("2147483648", 2147483647), std::nullopt);
    EXPECT_EQ(WireCheck::DecimalKey("", 10), std::nullopt);
    EXPECT_EQ(WireCheck::DecimalKey("+1", 10), std::nullopt);
    // The outer object is level 1, the array level 2 and the inner object level 3.
    EXPECT_EQ(WireCheck::JsonDepth(R"({"a": [1, {"b": "[[[["}]})"), 3);  // brackets in strings do not count
    // The escaped quote does not end the string, so the brace after it is still text and the depth
    // stays 0.
    EXPECT_EQ(WireCheck::JsonDepth(R"("\"{")"), 0);
}
