/*
 * Holds the one-pass text reader to the results of a slower path that parses the whole document
 * into a Json tree first. Both paths get the same text and the same starting record, and the
 * records they return must be equal, or both must refuse the document. The tree side is the
 * measure, so a text can be added without writing down its expected result. Enumeration numbers
 * beyond an int are checked against fixed values instead.
 */
#include "engine/meta/Enum.h"
#include "engine/meta/Record.h"
#include "engine/meta/RecordText.h"

#include <gtest/gtest.h>

namespace {
// None is 0, Text is 2 and Image follows as 3, so 1 is a number without a member.
NM_ENUM(kKIND, None, Text = 2, Image)

struct PART_DATA {
    int CODE = 0;
    std::string NAME;
    NM_RECORD(PART_DATA, CODE, NAME)
};

// Covers the field kinds the reader has to tell apart, including maps keyed by int, string and
// enumeration. A new field must also go into the NM_RECORD list, or neither reader fills it and
// the comparison says nothing about it.
struct ROW_DATA {
    int INDEX = 7;
    int64_t DT = -1;
    uint32_t COUNT = 3;
    float RATE = 0.5f;
    double RATIO = 0.25;
    bool ON = true;
    std::string TEXT = "x";
    kKIND KIND = kKIND::Text;
    PART_DATA PART;
    // Starts with one element, so a reader that appends and one that replaces give different
    // lists.
    std::vector<int> LIST{9};
    std::vector<PART_DATA> PARTS;
    std::map<int, PART_DATA> BY_CODE;
    std::map<std::string, int> BY_NAME;
    std::map<kKIND, int> BY_KIND;
    std::optional<PART_DATA> MAYBE;
    Json EXTRA;
    NM_RECORD(ROW_DATA, INDEX, DT, COUNT, RATE, RATIO, ON, TEXT, KIND, PART, LIST, PARTS, BY_CODE, BY_NAME, BY_KIND, MAYBE, EXTRA)
};

// What the document-tree reader makes of the same text.
std::optional<ROW_DATA> TreeRead(std::string_view text, ROW_DATA base = {}) {
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    nm_json::ReadJson(j, base);
    return base;
}
}  // namespace

// The one-pass reader fills records exactly as the document-tree reader does, kinds right
// and wrong, numbers as numbers and as text, nested and repeated keys, bad documents.
TEST(RecordText, ReadsAsTheTreeReaderDoes) {
    // The last entries are about the document rather than the fields: a root that is no object, a
    // missing brace, trailing text, a leading zero, a trailing comma. There the readers must agree
    // on whether a record comes back at all.
    const char* texts[] = {
        R"({})",
        R"({"INDEX": 12, "DT": 1700000000123, "COUNT": 4, "RATE": 2, "RATIO": 1e-3, "ON": false, "TEXT": "골목 \"끝\"\n"})",
        R"({"INDEX": "12", "DT": "-5", "RATE": "2.5", "RATIO": "1e2", "ON": "True", "TEXT": 42})",
        R"({"INDEX": 2.9, "COUNT": -1, "ON": 0, "TEXT": 1.5, "RATE": true})",
        R"({"INDEX": "abc", "ON": [], "LIST": 3, "TEXT": null, "PART": 5, "PARTS": {}, "RATE": "", "ON": "yes"})",
        R"({"INDEX": 9223372036854775807, "DT": 18446744073709551615, "RATIO": 99999999999999999999, "TEXT": 123456789012345678901})",
        R"({"KIND": "Image"}  )",
        R"({"KIND": 2})",
        R"({"KIND": "3"})",
        R"({"KIND": "Nope"})",
        R"({"KIND": 2.7})",
        R"({"PART": {"CODE": "8", "NAME": "n", "MORE": [1, {"deep": [null]}]}, "UNKNOWN": {"a": [1, 2, {"b": "c"}]}})",
        R"({"LIST": [1, "2", "x", 3.5, null], "PARTS": [{"CODE": 1}, 7, {"NAME": "b"}]})",
        R"({"BY_CODE": {"5": {"CODE": 5}, "x": {"CODE": 1}, "-2": {}}, "BY_NAME": {"a": 1, "b": "2", "c": []}, "BY_KIND": {"Text": 1, "6": 2, "No": 3}})",
        R"({"MAYBE": {"NAME": "m"}})",
        R"({"MAYBE": null})",
        R"({"MAYBE": 3})",
        R"({"EXTRA": {"a": [1, 2.5, "x", null, true]}})",
        R"({"INDEX": 1, "INDEX": 2})",
        R"({"TE\u0058T": "escaped key", "TEXT2": "not this"})",
        R"([1, 2])",
        R"(5)",
        R"({"INDEX": 1)",
        R"({"INDEX": 1} x)",
        R"({"INDEX": 01})",
        R"({"LIST": [1, 2,]})",
        R"({"TEXT": "a" "b"})",
        "",
        "garbage",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ROW_DATA base;
        // With the optional already filled, an absent key, a null and a value of the wrong kind
        // can each be seen to keep, clear or change it.
        base.MAYBE = PART_DATA{1, "kept"};
        auto tree = TreeRead(text, base);
        auto fast = RecordFromText<ROW_DATA>(text, base);
        // Has to stop the test on a mismatch, because the next line dereferences both results.
        ASSERT_EQ(fast.has_value(), tree.has_value());
        if (tree) EXPECT_EQ(*fast, *tree) << RecordToText(*fast) << "\n" << RecordToText(*tree);
    }
}

TEST(RecordText, ListsAsTheTreeReaderDoes) {
    const char* texts[] = {R"([{"CODE": 1, "NAME": "a"}, {"CODE": "2"}, 3, [], {"CODE": 1.5}])", "[]", "{}", "[{\"CODE\": 1}", "[1] 2", "nope"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::vector<PART_DATA> tree;
        Json j = Json::parse(text, nullptr, false);
        // A discarded document leaves the list empty, which is what RecordListFromText must return
        // for the same text. It has no nullopt to tell a bad document from an empty array.
        if (!j.is_discarded()) nm_json::ReadJson(j, tree);
        EXPECT_EQ(RecordListFromText<PART_DATA>(text), tree);
    }
}

// An enumeration number no int holds names no member: the field keeps its value.
TEST(RecordText, EnumNumberOutOfRangeLeavesField) {
    // The values overshoot in different ways: a double far beyond any integer, 2^64 - 1, one below
    // the lowest 32-bit int, and 2^32 + 2.
    for (const char* text : {R"({"KIND": 1e308})", R"({"KIND": 18446744073709551615})", R"({"KIND": -2147483649})", R"({"KIND": 4294967298})"}) {
        SCOPED_TRACE(text);
        auto r = RecordFromText<ROW_DATA>(text);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->KIND, kKIND::Text);
    }
    // The counterpart: 3 is in range and a member, so the default Text gives way to Image.
    EXPECT_EQ(RecordFromText<ROW_DATA>(R"({"KIND": 3})")->KIND, kKIND::Image);
}
