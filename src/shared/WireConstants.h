#pragma once
// Codes the client and the server both read: item and shop codes, value-table keys, error codes
// and the mail types. Client-only constants (template paths, texts, resource names) are in
// core/Constants.h.
#include "engine/meta/Enum.h"

NM_ENUM(kMAIL_TYPE, Default, InApp, Expire)

class WireConstants {
public:
    static constexpr int kVERSION_CODE = 14;

    static constexpr int kERROR_NONE = 0;
    static constexpr int kERROR_DUPLICATE_ACCESS = 1000;

    static constexpr int kITEM_KEY = 1000;
    static constexpr int kITEM_CLOVER = 2000;
    static constexpr int kITEM_REMOVE_AD = 3103;

    static constexpr int kSHOP_TWITTER = 3208;
    static constexpr int kSHOP_FACEBOOK = 3209;
    static constexpr int kSHOP_SPECIAL_PACKAGE_BEGIN_MAIN_INDEX = 4;
    static constexpr int kSHOP_SPECIAL_PACKAGE_END_MAIN_INDEX = 6;

    static constexpr int kIVALUE_INPUT_NICKNAME_MAX = 100;
    static constexpr int kIVALUE_SHARE_NEWS_PAPER_REWARD = 200;
    static constexpr int kIVALUE_SHOW_REVIEW_POPUP = 8000;
    static constexpr int kIVALUE_SHOW_REVIEW_RATE = 8001;
    static constexpr int kIVALUE_SHOW_CONNECT_ACCOUNT = 8100;
    static constexpr int kIVALUE_CONNECT_ACCOUNT_REWARD = 8101;
    static constexpr int kIVALUE_TUTORIAL_IMAGE_SELECT_REWARD = 51000;
    static constexpr int kIVALUE_INTERSTITIAL_AD_MIN_SCEN_NUMBER = 51001;
    static constexpr int kIVALUE_INTERSTITIAL_AD_RATE = 51002;
    static constexpr int kIVALUE_INVESTIGATION_DELAY = 51011;
    static constexpr int kINVESTIGATION_STEP_COUNT = 5;  // reward steps of the journal
    static constexpr int kIVALUE_MAIL_EXPIRE_DAYS = 610000;
    static constexpr int kIVALUE_MAIL_MAX_COUNT = 610001;
    static constexpr int kIVALUE_EXCHANGE_NICK_PRICE = 621000;
    static constexpr int kIVALUE_SHARE_NORMAL_ENDING = 623100;
};
