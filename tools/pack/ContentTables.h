#pragma once
// The content tables the tool reads besides the story records: the game's own records, and
// the two the game keeps elsewhere.
#include "data/CharacterConstants.h"
#include "data/records/TableRecords.h"
#include "engine/meta/Math.h"
#include "engine/meta/Record.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pack {

using ::ACHIEVEMENT_DATA;
using ::BASE_AD_DATA;
using ::CUTSCENE_PHOTO_DATA;
using ::INVESTIGATION_REWARD_DATA;
using ::ITEM_DATA;
using ::POS_DATA;
using ::PROFILE_COMMENT_DATA;
using ::PROFILE_DATA;
using ::REVIEW_DATA;
using ::SHOP_DATA;
using ::STRING_DATA;
using ::VALUE_DATA;

// "Object/CharacterConstants.asset": the face position of each character in the talk box.
struct CHARACTER_CONSTANTS {
    std::vector<POS_DATA> m_ListOfFacePos;
    NM_RECORD(CHARACTER_CONSTANTS, m_ListOfFacePos)
};

}  // namespace pack
