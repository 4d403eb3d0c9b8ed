/*
 * Checks that enumerations and records declared through NM_ENUM and NM_RECORD turn into text and
 * back as their declarations say. The JSON tests hand text to RecordFromText or RecordListFromText
 * and compare the fields that come out. Reading starts from a record that already holds values,
 * one passed in or a default one, and lays the text's keys over it. A refused value therefore
 * shows as a field that still has its starting value, while a document that does not parse gives
 * nullopt, or an empty list.
 */
#include "engine/meta/Enum.h"
#include "engine/meta/Record.h"
#include "engine/meta/RecordText.h"

#include <gtest/gtest.h>

namespace {
// Members without a number count on from the one before: Red is 0, Green is set to 5 and Blue
// becomes 6. The gap from 1 to 4 gives the tests numbers that fit an int but name no member.
NM_ENUM(kCOLOR, Red, Green = 5, Blue)

struct INNER_DATA {
    int CODE = 0;
    std::string NAME;
    NM_RECORD(INNER_DATA, CODE, NAME)
};

// Several defaults differ from zero or empty (7, 0.5, true, "x"), so a field that was left alone
// can be told from one that was reset. Changing them breaks the expectations below.
struct SAMPLE_DATA {
    int INDEX = 7;
    int64_t DT = 0;
    float RATE = 0.5f;
    bool ON = true;
    std::string TEXT = "x";
    kCOLOR COLOR = kCOLOR::Red;
    INNER_DATA INNER;
    std::vector<int> LIST;
    std::map<int, INNER_DATA> MAP;
    std::optional<INNER_DATA> MAYBE;
    NM_RECORD(SAMPLE_DATA, INDEX, DT, RATE, ON, TEXT, COLOR, INNER, LIST, MAP, MAYBE)
};
}  // namespace

TEST(Enum, NamesAndValuesFollowDeclaration) {
    EXPECT_EQ(EnumName(kCOLOR::Red), "Red");
    EXPECT_EQ(static_cast<int>(kCOLOR::Blue), 6);
    EXPECT_EQ(EnumName(kCOLOR::Blue), "Blue");
    // A number without a member prints as its decimal digits, so the name is still usable in a log
    // or in text.
    EXPECT_EQ(EnumName(static_cast<kCOLOR>(42)), "42");
    EXPECT_EQ(EnumParse<kCOLOR>("Green"), kCOLOR::Green);
    EXPECT_EQ(EnumParse<kCOLOR>("6"), kCOLOR::Blue);
    EXPECT_EQ(EnumParse<kCOLOR>("green"), std::nullopt);  // case-sensitive
    EXPECT_EQ(EnumParse<kCOLOR>(""), std::nullopt);
    EnumValue v = kCOLOR::Green;
    EXPECT_EQ(v.name, "Green");
    EXPECT_EQ(v.typeName, "kCOLOR");
    EXPECT_EQ(v.value, 5);
}

TEST(RecordJson, ReadsOnlyPresentKeysOntoExistingRecord) {
    SAMPLE_DATA base;
    base.TEXT = "kept";
    auto r = RecordFromText<SAMPLE_DATA>(R"({"INDEX": "12", "RATE": 2, "INNER": {"CODE": 3}})", base);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->INDEX, 12);  // decimal string accepted
    EXPECT_FLOAT_EQ(r->RATE, 2.0f);
    EXPECT_EQ(r->TEXT, "kept");
    EXPECT_TRUE(r->ON);
    EXPECT_EQ(r->INNER.CODE, 3);
    EXPECT_EQ(RecordFromText<SAMPLE_DATA>("{not json"), std::nullopt);
}

TEST(RecordJson, WrongKindLeavesFieldUnchanged) {
    auto r = RecordFromText<SAMPLE_DATA>(R"({"INDEX": "abc", "ON": [], "LIST": 3, "TEXT": null})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->INDEX, 7);
    EXPECT_TRUE(r->ON);
    EXPECT_TRUE(r->LIST.empty());
    EXPECT_EQ(r->TEXT, "x");
}

// Numbers an int, an int64 or an enum cannot hold leave the field alone instead of converting
// out of range, and an enumeration takes only its members; whole numbers in range still read,
// from numbers and from decimal text.
TEST(RecordJson, OutOfRangeNumbersLeaveFieldUnchanged) {
    struct Case {
        const char* value;
        int index;
        kCOLOR color;
    };
    const Case cases[] = {
        {"1e308", 7, kCOLOR::Red},
        {"-1e308", 7, kCOLOR::Red},
        {"18446744073709551615", 7, kCOLOR::Red},
        {"-9223372036854775808", 7, kCOLOR::Red},
        {"2147483648", 7, kCOLOR::Red},
        {"\"1e308\"", 7, kCOLOR::Red},
        {"\"nan\"", 7, kCOLOR::Red},
        {"\"inf\"", 7, kCOLOR::Red},
        // In range for an int, but no member: the enumeration keeps its value.
        {"2147483647", 2147483647, kCOLOR::Red},
        {"-2147483648", -2147483647 - 1, kCOLOR::Red},
        {"6.9", 6, kCOLOR::Blue},
        {"\"5\"", 5, kCOLOR::Green},
    };
    // The same value goes into an int and an enumeration, because their limits differ: 6.9 is cut
    // to 6, which INDEX takes as it is and COLOR takes as Blue.
    for (const auto& c : cases) {
        std::string text = std::string(R"({"INDEX": )") + c.value + R"(, "COLOR": )" + c.value + "}";
        auto r = RecordFromText<SAMPLE_DATA>(text);
        ASSERT_TRUE(r) << c.value;
        EXPECT_EQ(r->INDEX, c.index) << c.value;
        EXPECT_EQ(r->COLOR, c.color) << c.value;
    }
    auto big = RecordFromText<SAMPLE_DATA>(R"({"DT": 18446744073709551615})");
    EXPECT_EQ(big->DT, 0);
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a reader that went through
    // double would lose the last digit.
    auto wide = RecordFromText<SAMPLE_DATA>(R"({"DT": 9007199254740993})");
    EXPECT_EQ(wide->DT, 9007199254740993LL);
    for (const char* rate : {R"({"RATE": 1e308})", R"({"RATE": "nan"})", R"({"RATE": "-inf"})"})
        EXPECT_FLOAT_EQ(RecordFromText<SAMPLE_DATA>(rate)->RATE, 0.5f) << rate;
}

TEST(RecordJson, RoundTripKeepsFieldOrderAndEquality) {
    SAMPLE_DATA a;
    a.DT = 1700000000123LL;
    a.COLOR = kCOLOR::Blue;
    a.LIST = {1, 2, 3};
    a.MAP[5] = {5, "five"};
    a.MAYBE = INNER_DATA{1, "one"};
    std::string text = RecordToText(a);
    // Position 1 is right behind the opening brace, so INDEX, declared first, is also written
    // first and without leading white space.
    EXPECT_EQ(text.find("\"INDEX\""), 1u);
    EXPECT_LT(text.find("\"DT\""), text.find("\"RATE\""));
    auto b = RecordFromText<SAMPLE_DATA>(text);
    ASSERT_TRUE(b);
    EXPECT_EQ(*b, a);
    b->MAP[5].NAME = "changed";
    EXPECT_FALSE(*b == a);
    // An explicit null empties the optional even though the starting record has one, unlike the
    // string field above, which ignores null.
    auto c = RecordFromText<SAMPLE_DATA>(R"({"MAYBE": null})", a);
    EXPECT_FALSE(c->MAYBE.has_value());
}

TEST(RecordJson, ListOfRecordsFromTable) {
    auto list = RecordListFromText<INNER_DATA>(R"([{"CODE":1,"NAME":"a"},{"CODE":"2"}])");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].CODE, 2);
    EXPECT_TRUE(RecordListFromText<INNER_DATA>("garbage").empty());
}
