/*
 * Edits the server record as plain JSON in place and builds the answer sent from it. Each edit
 * first passes through helpers that create the objects on its path, so it works on an empty or
 * partly filled record too. Nothing is stored here; the caller has to save the changed record.
 */
#include "ServerRecord.h"

#include "engine/meta/RecordJson.h"
#include "shared/WireConstants.h"

namespace {
// A parent or member of another kind is replaced by an empty object, and its old value is lost.
Json& ObjectAt(Json& parent, const char* key) {
    if (!parent.is_object()) parent = Json::object();
    Json& j = parent[key];
    if (!j.is_object()) j = Json::object();
    return j;
}
}  // namespace

Json& ServerRecord::Platform(Json& record) {
    Json& platform = ObjectAt(ObjectAt(record, "PLATFORM_DATA"), kPLATFORM);
    // Defaults go in only when the block is empty; "VERSION" is checked apart, since a filled
    // block may lack it.
    if (platform.empty()) platform = nm_json::WriteJson(CLIENT_CHECK_DATA{});
    if (!platform["VERSION"].is_object()) platform["VERSION"] = Json::object();
    return platform;
}

Json ServerRecord::Default(int bundleVersion) {
    Json record = Json::object();
    Platform(record);
    ObjectAt(record, "MAIL");
    ObjectAt(record, "NOTICE");
    SetVersion(record, WireConstants::kVERSION_CODE, bundleVersion);
    return record;
}

Json ServerRecord::Answer(const Json& stored, int64_t now) {
    // Works on a copy, so filling in missing parts leaves `stored` as it was.
    Json record = stored.is_object() ? stored : Default(1);
    Platform(record);
    Json answer = Json::object();
    answer["PLATFORM_DATA"] = record["PLATFORM_DATA"];
    answer["MAIL"] = ObjectAt(record, "MAIL");
    answer["NOTICE"] = ObjectAt(record, "NOTICE");
    answer["DT"] = now;
    return answer;
}

void ServerRecord::SetVersion(Json& record, int versionCode, int bundleVersion) {
    Platform(record)["VERSION"][std::to_string(versionCode)] = nm_json::WriteJson(VERSION_DATA{versionCode, bundleVersion});
}

bool ServerRecord::RemoveVersion(Json& record, int versionCode) {
    // False when the version was not listed.
    return Platform(record)["VERSION"].erase(std::to_string(versionCode)) > 0;
}

void ServerRecord::SetEssentialVersion(Json& record, int versionCode) { Platform(record)["ESSENTIAL_VERSION"] = versionCode; }
void ServerRecord::SetReviewVersion(Json& record, int versionCode) { Platform(record)["REVIEW_VERSION"] = versionCode; }
void ServerRecord::SetStoreUrl(Json& record, const std::string& url) { Platform(record)["URL"] = url; }
void ServerRecord::SetMaintenance(Json& record, const SERVER_CHECK_DATA& window) {
    Platform(record)["CHECK_SERVER"] = nm_json::WriteJson(window);
}

// With `now` 1000 and the ids 1000 and 1001 taken, the result is 1002.
int64_t ServerRecord::FreshId(const Json& map, int64_t now) {
    int64_t id = now;
    while (map.is_object() && map.contains(std::to_string(id))) ++id;
    return id;
}

int64_t ServerRecord::AddNotice(Json& record, const NOTICE_DATA& notice, int64_t now) {
    Json& map = ObjectAt(record, "NOTICE");
    int64_t id = FreshId(map, now);
    map[std::to_string(id)] = nm_json::WriteJson(notice);
    return id;
}

int64_t ServerRecord::AddMail(Json& record, MAIL_DATA mail, int64_t now) {
    Json& map = ObjectAt(record, "MAIL");
    // Set before the mail is written out, so that MAIL_ID and the map key agree.
    mail.MAIL_ID = FreshId(map, now);
    map[std::to_string(mail.MAIL_ID)] = nm_json::WriteJson(mail);
    return mail.MAIL_ID;
}

bool ServerRecord::WithdrawNotice(Json& record, int64_t id) { return ObjectAt(record, "NOTICE").erase(std::to_string(id)) > 0; }
bool ServerRecord::WithdrawMail(Json& record, int64_t id) { return ObjectAt(record, "MAIL").erase(std::to_string(id)) > 0; }
