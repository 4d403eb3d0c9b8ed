#pragma once
#include "engine/meta/Record.h"
#include "shared/MAIL_DATA.h"

#include <cstdint>
#include <string>
#include <vector>

// A client version code and the content version that client must have.
struct VERSION_DATA {
    int VERSION_CODE = 0;
    int BUNDLE_VERSION = 0;
    NM_RECORD(VERSION_DATA, VERSION_CODE, BUNDLE_VERSION)
};

// The maintenance window; TYPE 0 = no maintenance.
struct SERVER_CHECK_DATA {
    std::string FORMAT;  // date-and-time pattern for showing the window
    int64_t STDT = 0;
    int64_t EDDT = 0;
    int TYPE = 0;
    NM_RECORD(SERVER_CHECK_DATA, FORMAT, STDT, EDDT, TYPE)
};

// Version and maintenance data of one platform.
struct CLIENT_CHECK_DATA {
    int ESSENTIAL_VERSION = 0;  // lowest client version code allowed
    int REVIEW_VERSION = 0;     // client version code under store review
    std::string URL;            // store page for updating
    std::vector<VERSION_DATA> VERSION;
    SERVER_CHECK_DATA CHECK_SERVER;
    NM_RECORD(CLIENT_CHECK_DATA, ESSENTIAL_VERSION, REVIEW_VERSION, URL, VERSION, CHECK_SERVER)
};

// One notice of the notice board. PLATFORM empty = every platform.
struct NOTICE_DATA {
    std::string AOS_URL;
    std::string IOS_URL;
    int64_t STDT = 0;
    int64_t EDDT = 0;
    std::string PLATFORM;
    std::string IMAGE_PATH;
    NM_RECORD(NOTICE_DATA, AOS_URL, IOS_URL, STDT, EDDT, PLATFORM, IMAGE_PATH)
};

// The device's cache entry of a notice picture.
struct NOTICE_FILE_DATA {
    int WIDTH = 0;
    int HEIGHT = 0;
    std::string IMAGE_PATH;
    NM_RECORD(NOTICE_FILE_DATA, WIDTH, HEIGHT, IMAGE_PATH)
};

// Configuration the game server hands every client. On the wire PLATFORM_DATA is one object
// per platform (the client takes "AOS"), and MAIL and NOTICE are maps.
struct SERVER_DATA {
    CLIENT_CHECK_DATA PLATFORM_DATA;
    std::vector<MAIL_DATA> MAIL;
    std::vector<NOTICE_DATA> NOTICE;
    int64_t DT = 0;  // the server's time when it answered
    NM_RECORD(SERVER_DATA, PLATFORM_DATA, MAIL, NOTICE, DT)
};
