#pragma once
#include "engine/meta/Record.h"
#include "shared/FOLLOWING_DATA.h"
#include "shared/ITEM_DATA.h"
#include "shared/MAIL_DATA.h"
#include "shared/ROUND_DATA.h"
#include "shared/SYNTHESIS_DATA.h"

#include <cstdint>
#include <string>
#include <vector>

// The player's progress as the client holds it. On the wire several lists are maps (item maps,
// index maps, the mail map); the progress store converts them.
struct USER_DATA {
    int64_t DT = 0;  // version stamp of the record on the server; sent back unchanged
    int COMPLETE_NORMAL_ENDING_COUNT = 0;
    int COMPLETE_BAD_ENDING_COUNT = 0;
    std::vector<ITEM_DATA> CONSUME_ITEM;
    std::vector<ITEM_DATA> ITEM;
    std::string NICK;
    std::vector<MAIL_DATA> MAIL;
    FOLLOWING_DATA FOLLOWING;
    FOLLOWING_DATA SIDE_FOLLOWING;
    ROUND_DATA ROUND;
    SYNTHESIS_DATA SYNTHESIS;
    std::vector<int> SIDE_STORY;
    int INVESTIGATION_QTY = 0;
    int64_t INVESTIGATION_DT = 0;
    std::vector<int> TWITTER_SHARED;
    std::vector<int> FACEBOOK_SHARED;
    int TUTORIAL = 0;
    std::vector<std::string> CROSS_PROMOTION;  // stays empty: the promotion manager keeps the list
    int ErrorCode = 0;                         // last refusal code; set by the client
    int Review = 0;
    NM_RECORD(USER_DATA, DT, COMPLETE_NORMAL_ENDING_COUNT, COMPLETE_BAD_ENDING_COUNT, CONSUME_ITEM, ITEM, NICK, MAIL,
              FOLLOWING, SIDE_FOLLOWING, ROUND, SYNTHESIS, SIDE_STORY, INVESTIGATION_QTY, INVESTIGATION_DT,
              TWITTER_SHARED, FACEBOOK_SHARED, TUTORIAL, CROSS_PROMOTION, ErrorCode, Review)
};
