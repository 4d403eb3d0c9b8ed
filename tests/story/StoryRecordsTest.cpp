/*
 * Reads short JSON texts into the story's record types and checks the typed fields that come out,
 * including those the text leaves unset. A single record is tested for presence before it is used,
 * and a list for its size before it is indexed, so a parse that fails stops its test there. The
 * tests build their own records, share no state and start no scene, so they can run in any order.
 */
#include "engine/meta/RecordText.h"
#include "story/records/BAD_ENDING_DATA.h"
#include "story/records/DIRECTION_SEQ_DATA.h"
#include "story/records/ENDING_SEQ_DATA.h"
#include "story/records/EPISODE_DATA.h"
#include "story/records/SELECT_DATA.h"

#include <gtest/gtest.h>

TEST(StoryRecords, EpisodeLineReadsBaseAndOwnFieldsAndKeepsNestedRecordsPresent) {
    auto line = RecordFromText<EPISODE_DATA>(
        R"({"INDEX": 6, "SCRIPT_TYPE": 2, "BGM": "1", "CHARACTER": {"CHAR_CODE": 5, "CHAR_FACE": 11},
            "CUT_SCENE": {"CUT_NAME": 905, "CUT_CHECK": 1, "CUT_X": 4}, "BAD_INDEX": 402})");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->INDEX, 6);
    EXPECT_EQ(line->SCRIPT_TYPE, 2);
    EXPECT_EQ(line->BGM, "1");
    EXPECT_EQ(line->BAD_INDEX, 402);
    EXPECT_TRUE(line->BG.IsEmpty());  // no "BG" key: an empty record, never absent
    // "TEXT" is missing from the text too, so its box style keeps the default 0.
    EXPECT_EQ(line->TEXT.TEXT_BOX, 0);
    EXPECT_FALSE(line->CHARACTER.IsEmpty());
    EXPECT_FALSE(line->CUT_SCENE.IsEmpty());
    line->CUT_SCENE.Clear();
    EXPECT_TRUE(line->CUT_SCENE.IsEmpty());
    EXPECT_EQ(line->CUT_SCENE.CUT_X, 4);  // clearing keeps the position
    // Clear() has already run, so the record written here has an emptied cut scene that still
    // holds CUT_X 4, and the copy read back must equal it.
    auto again = RecordFromText<EPISODE_DATA>(RecordToText(*line));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *line);
}

TEST(StoryRecords, EmptinessFollowsTheFieldsThatCount) {
    VN_BG_DATA bg;
    // An effect with no picture set is enough to make a background count.
    bg.BG_EFFECT = 6;
    EXPECT_FALSE(bg.IsEmpty());
    VN_CUTSCENE_DATA cut;
    cut.CUT_X = 10;  // a position alone is still an empty cut scene
    EXPECT_TRUE(cut.IsEmpty());
    // CUT_X is still 10 here, so the changed answer comes from CUT_CHECK alone.
    cut.CUT_CHECK = 1;
    EXPECT_FALSE(cut.IsEmpty());
    VN_CHARACTER_DATA ch;
    ch.CHAR_STAND = 1;
    EXPECT_FALSE(ch.IsEmpty());
}

TEST(StoryRecords, TablesReadTheirOwnFields) {
    // The two rows carry different keys; a row need not name every field of its record.
    auto choices = RecordListFromText<SELECT_DATA>(
        R"([{"SELECT_CODE": 1051, "SELECT_INDEX": 10512, "INDEX_BUTTON": 12, "TIME_LIMIT": 1, "DIR_INDEX": 115},
            {"SELECT_CODE": 1061, "SELECT_INDEX": 10611, "INDEX_BUTTON": 6, "IMAGE": "IMG_LOGBOOK", "QTY": 2}])");
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].DIR_INDEX, 115);
    EXPECT_EQ(choices[0].TIME_LIMIT, 1);
    EXPECT_EQ(choices[1].IMAGE, "IMG_LOGBOOK");
    EXPECT_EQ(choices[1].QTY, 2);

    auto side = RecordFromText<DIRECTION_SEQ_DATA>(
        R"({"INDEX": 202, "SCEN_NUMBER": 12, "TYPE": 5, "QTY": 5, "NEED_TYPE": 3, "NEED_INDEX": 905, "DIRECTION_FILE": "SS_12"})");
    ASSERT_TRUE(side);
    EXPECT_EQ(side->NEED_TYPE, 3);
    EXPECT_EQ(side->NEED_INDEX, 905);
    EXPECT_EQ(side->DIRECTION_FILE, "SS_12");

    // NEED_INDEX is a list of small records here, while the same key in the record above is a
    // plain number.
    auto ending = RecordFromText<ENDING_SEQ_DATA>(R"({"INDEX": 301, "TYPE": 92, "RESULT_INDEX": 107, "NEED_INDEX": [{"INDEX": 10711}, {"INDEX": 10611}]})");
    ASSERT_TRUE(ending);
    ASSERT_EQ(ending->NEED_INDEX.size(), 2u);
    EXPECT_EQ(ending->NEED_INDEX[1].INDEX, 10611);
    EXPECT_EQ(ending->RESULT_INDEX, 107);

    auto bad = RecordFromText<BAD_ENDING_DATA>(R"({"BAD_INDEX": 404, "SCEN_NUMBER": 3})");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->SCEN_NUMBER, 3);
}
