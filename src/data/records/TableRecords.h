#pragma once
// Rows of the content tables in the Scripts package, one record per table.
#include "engine/meta/Record.h"
#include "shared/ITEM_DATA.h"

#include <cstdint>
#include <string>
#include <vector>

struct VALUE_DATA {
    int INDEX = 0;
    int VALUE = 0;
    NM_RECORD(VALUE_DATA, INDEX, VALUE)
};

struct SHOP_DATA {
    int INDEX = 0;
    int TAB = 0;
    int ACTIVE = 0;
    int ACTIVE_CONDITION = 0;
    int SORT_ORDER = 0;
    int64_t STDT = 0;
    int64_t EDDT = 0;
    int MAX_PURCHASE = 0;  // 0 = without limit
    std::vector<ITEM_DATA> ITEM;
    int AOS_ID = 0;
    int IOS_ID = 0;
    int ADS = 0;  // non-zero = a follow entry
    NM_RECORD(SHOP_DATA, INDEX, TAB, ACTIVE, ACTIVE_CONDITION, SORT_ORDER, STDT, EDDT, MAX_PURCHASE, ITEM, AOS_ID, IOS_ID,
              ADS)
};

// "Scripts/ADS": the publisher's other apps, promoted in the shop and elsewhere.
struct BASE_AD_DATA {
    std::string AOS_URL;
    std::string IOS_URL;
    std::string IMAGE_NAME;
    std::string BANNER_NAME;
    std::string BUNDLE_NAME;
    std::string AOS_SCHEME;
    std::string IOS_SCHEME;
    int ITEM_CODE = 0;
    int ITEM_QTY = 0;
    NM_RECORD(BASE_AD_DATA, AOS_URL, IOS_URL, IMAGE_NAME, BANNER_NAME, BUNDLE_NAME, AOS_SCHEME, IOS_SCHEME, ITEM_CODE,
              ITEM_QTY)
};

struct STRING_DATA {
    int INDEX = 0;
    std::string STRING;
    NM_RECORD(STRING_DATA, INDEX, STRING)
};

struct CREDIT_DATA {
    int INDEX = 0;
    std::string STRING;
    NM_RECORD(CREDIT_DATA, INDEX, STRING)
};

struct PROFILE_COMMENT_DATA {
    int CODE = 0;
    int STRING = 0;  // text code
    NM_RECORD(PROFILE_COMMENT_DATA, CODE, STRING)
};

struct PROFILE_DATA {
    int CHAR_CODE = 0;
    std::vector<PROFILE_COMMENT_DATA> COMMENT;
    NM_RECORD(PROFILE_DATA, CHAR_CODE, COMMENT)
};

struct CUTSCENE_PHOTO_DATA {
    int INDEX = 0;     // photo number
    int CUT_NAME = 0;  // cut-scene number
    NM_RECORD(CUTSCENE_PHOTO_DATA, INDEX, CUT_NAME)
};

struct INVESTIGATION_REWARD_DATA {
    int INDEX = 0;  // step
    ITEM_DATA REWARD;
    NM_RECORD(INVESTIGATION_REWARD_DATA, INDEX, REWARD)
};

struct REVIEW_DATA {
    int STRING = 0;
    int CHAR_CODE = 0;
    int ANS_YES = 0;
    int ANS_NO = 0;
    NM_RECORD(REVIEW_DATA, STRING, CHAR_CODE, ANS_YES, ANS_NO)
};

struct ACHIEVEMENT_DATA {
    int INDEX = 0;  // kACHIEVEMENT value
    std::string AOS_ID;
    std::string IOS_ID;
    NM_RECORD(ACHIEVEMENT_DATA, INDEX, AOS_ID, IOS_ID)
};

// One element of the story tables' index lists.
struct INDEX_DATA {
    int INDEX = 0;
    NM_RECORD(INDEX_DATA, INDEX)
};
