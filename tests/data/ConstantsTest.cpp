/*
 * Pins shared constants: template paths, the names and numbers of enumeration members, and the
 * lookup of face positions by character code. The expected values and member counts are written
 * out, so a change to one of them needs a matching change here.
 */
#include "data/CharacterConstants.h"
#include "core/Constants.h"

#include <gtest/gtest.h>

#include <set>

TEST(ConstantsTest, TemplatePathsAreDistinctAndUnderPrefabsUI) {
    std::set<std::string> seen;
    for (const std::string* p : Constants::AllPrefabPaths()) {
        EXPECT_EQ(p->rfind("Prefabs/UI/", 0), 0u) << *p;
        // insert reports false in second when the path is already in the set, which is how repeats
        // show up.
        EXPECT_TRUE(seen.insert(*p).second) << "repeated " << *p;
    }
    EXPECT_EQ(seen.size(), 60u);
    EXPECT_EQ(Constants::kPREFAB_UI_LOBBY, "Prefabs/UI/Lobby/UILobby");
    EXPECT_EQ(Constants::kPREFAB_UI_POPUP, "Prefabs/UI/Popup/UIPopup");
    EXPECT_EQ(Constants::kPREFAB_UI_SIDE_STORY, "Prefabs/UI/SideStory/UISideStory");
    EXPECT_EQ(Constants::kPREFAB_UI_CASE_FILE_BAD_ENDING_SLOT, "Prefabs/UI/CaseFile/UICaseFileRecordBadEndingSlot");
}

TEST(ConstantsTest, EnumerationMembersKeepTheirNamesAndValues) {
    EXPECT_EQ(EnumName(kBUNDLE::ImageChoice), "ImageChoice");
    EXPECT_EQ(static_cast<int>(kBUNDLE::Share), 14);
    EXPECT_EQ(EnumInfoOf<kACHIEVEMENT>().members.size(), 27u);
    EXPECT_EQ(static_cast<int>(kACHIEVEMENT::MomentOfChoice_1), 1);
    EXPECT_EQ(static_cast<int>(kACHIEVEMENT::TheKeyToOpeningTheTruth_5), 27);
    EXPECT_EQ(static_cast<int>(kSOUND_EFFECT::pricechoice), 16);
    EXPECT_EQ(EnumName(kSOUND_EFFECT::btn003MenuSelect), "btn003MenuSelect");
    EXPECT_EQ(static_cast<int>(kLOGIN_TYPE::GameCenter), 5);
    EXPECT_EQ(EnumInfoOf<kCHARACTER>().members.size(), 8u);
    // A value of 13 among 8 members shows that the numbers are not positions in the member list.
    EXPECT_EQ(static_cast<int>(kCHARACTER::Haneul), 13);
}

TEST(CharacterConstantsTest, FacePositionOfFirstEntryOrZero) {
    auto cc = CharacterConstants::FromText(R"({"m_ListOfFacePos": [
        {"CODE": 1, "POS": {"x": -250, "y": 40}},
        {"CODE": 1, "POS": [0, 0]},
        {"CODE": 3, "POS": [12.5, -3]}]})");
    ASSERT_TRUE(cc);
    // The first entry for code 1 wins over the later zero one; a position may be written as an
    // object or, as with code 3, as a pair.
    EXPECT_EQ(cc->GetFacePos(1), (Vector2{-250, 40}));
    EXPECT_EQ(cc->GetFacePos(3), (Vector2{12.5f, -3}));
    EXPECT_EQ(cc->GetFacePos(99), Vector2{});
    EXPECT_FALSE(CharacterConstants::FromText("not json"));
    EXPECT_EQ(CharacterConstants::LoadFromBundle().GetFacePos(1), Vector2{});  // no package loaded
}
