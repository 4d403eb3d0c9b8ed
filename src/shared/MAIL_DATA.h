#pragma once
#include "engine/meta/Record.h"
#include "shared/ITEM_DATA.h"
#include "shared/WireConstants.h"

#include <cstdint>
#include <string>
#include <vector>

// The part of a mail that the server-wide mail and the mailbox share.
struct BASED_MAIL_DATA {
    int64_t STDT = 0;       // validity window; 0 = open
    int64_t EDDT = 0;
    int64_t MAIL_ID = 0;    // identity; also the time the mail was made
    int64_t OPEN_DT = 0;    // 0 = never opened
    int64_t OBTAIN_DT = 0;  // 0 = attachments not claimed
    std::vector<BASED_ITEM_DATA> REWARD;
    std::string PLATFORM;
    NM_RECORD(BASED_MAIL_DATA, STDT, EDDT, MAIL_ID, OPEN_DT, OBTAIN_DT, REWARD, PLATFORM)
};

// One mail of the mailbox.
struct MAIL_DATA : BASED_MAIL_DATA {
    std::string TITLE;
    std::string MESSAGE;
    kMAIL_TYPE TYPE = kMAIL_TYPE::Default;
    std::string OpenURL;
    NM_RECORD(MAIL_DATA, STDT, EDDT, MAIL_ID, OPEN_DT, OBTAIN_DT, REWARD, PLATFORM, TITLE, MESSAGE, TYPE, OpenURL)
};
