#pragma once
#include "engine/meta/Json.h"
#include "shared/MAIL_DATA.h"
#include "shared/SERVER_DATA.h"

#include <cstdint>

// The stored server record, kept in the wire layout that "reqGetServerData" answers:
// "PLATFORM_DATA" (one CLIENT_CHECK_DATA per platform, its "VERSION" a map by version code),
// "MAIL" and "NOTICE" (maps by id). These edit it for the admin commands.
class ServerRecord {
public:
    static constexpr const char* kPLATFORM = "AOS";

    // A record for a fresh server: the current client version needs content `bundleVersion`.
    static Json Default(int bundleVersion);
    // The answer of "reqGetServerData" at `now` (milliseconds).
    static Json Answer(const Json& stored, int64_t now);

    static void SetVersion(Json& record, int versionCode, int bundleVersion);
    static bool RemoveVersion(Json& record, int versionCode);
    static void SetEssentialVersion(Json& record, int versionCode);
    static void SetReviewVersion(Json& record, int versionCode);
    static void SetStoreUrl(Json& record, const std::string& url);
    static void SetMaintenance(Json& record, const SERVER_CHECK_DATA& window);
    // Adds under a fresh id (a millisecond time not used before in that map); returns the id.
    static int64_t AddNotice(Json& record, const NOTICE_DATA& notice, int64_t now);
    static int64_t AddMail(Json& record, MAIL_DATA mail, int64_t now);
    static bool WithdrawNotice(Json& record, int64_t id);
    static bool WithdrawMail(Json& record, int64_t id);
    // A free id in `map` at `now`: ids double as creation times, so the first free one from now.
    static int64_t FreshId(const Json& map, int64_t now);

private:
    static Json& Platform(Json& record);
};
