#include "GameService.h"

#include "ServerError.h"
#include "ServerLog.h"
#include "ServerRecord.h"
#include "UserUpdate.h"
#include "WireCheck.h"

#include <limits>

namespace {
constexpr int64_t kINT64_MAX = std::numeric_limits<int64_t>::max();
}

GameService::GameService(Storage& storage, std::function<int64_t()> nowMs, int defaultBundleVersion)
    : m_Storage(storage), m_NowMs(std::move(nowMs)), m_DefaultBundleVersion(defaultBundleVersion) {}

Json GameService::ErrorAnswer(int code, const std::string& message) { return Json{{"ERROR", code}, {"MESSAGE", message}}; }

std::optional<Json> GameService::ServerRecordNow() {
    auto stored = m_Storage.LoadServerRecord();
    if (!stored) return std::nullopt;
    if (!stored->is_null()) return stored;
    Json made;
    bool ok = m_Storage.UpdateServerRecord([&](Json& doc) {
        if (doc.is_null()) doc = ServerRecord::Default(m_DefaultBundleVersion);
        made = doc;
        return true;
    });
    if (!ok) return std::nullopt;
    return made;
}

Json GameService::GetServerData() {
    auto record = ServerRecordNow();
    if (!record) return ErrorAnswer(ServerError::kSTORAGE, "server record unavailable");
    return ServerRecord::Answer(*record, m_NowMs());
}

Json GameService::GetAll(const std::string& uid, const std::optional<std::string>& country,
                         const std::optional<std::string>& localDt) {
    if (country && country->size() > 64) return ErrorAnswer(ServerError::kTEXT_TOO_LONG, "COUNTRY: text too long");
    if (localDt && !localDt->empty() && !WireCheck::DecimalKey(*localDt, kINT64_MAX))
        return ErrorAnswer(ServerError::kBAD_FIELD, "LOCAL_DT: not a decimal time");
    auto server = ServerRecordNow();
    if (!server) return ErrorAnswer(ServerError::kSTORAGE, "server record unavailable");
    const Json serverMail = server->is_object() ? server->value("MAIL", Json::object()) : Json::object();
    int64_t now = m_NowMs();
    Json view;
    bool ok = m_Storage.UpdateUser(uid, true, [&](Json& doc) {
        if (!doc.is_object()) doc = UserUpdate::NewRecord(0);
        // Each session gets a stamp no earlier session had, even within one millisecond.
        int64_t previous = doc.value("DT", int64_t{0});
        doc["DT"] = std::max(now, previous + 1);
        if (country) doc["_COUNTRY"] = *country;
        UserUpdate::DeliverServerMail(doc, serverMail, now);
        view = UserUpdate::PublicView(doc);
        return true;
    });
    if (!ok) return ErrorAnswer(ServerError::kSTORAGE, "record unavailable");
    return view;
}

Json GameService::Update(const std::string& uid, const std::optional<std::string>& dt,
                         const std::optional<std::string>& packet) {
    if (!dt || !packet) return ErrorAnswer(ServerError::kBAD_FIELD, "DT and PACKET are required");
    auto stamp = WireCheck::DecimalKey(*dt, kINT64_MAX);
    if (!stamp) return ErrorAnswer(ServerError::kBAD_FIELD, "DT: not a decimal stamp");
    if (packet->size() > kMAX_PACKET) return ErrorAnswer(ServerError::kTOO_LARGE, "PACKET: too large");
    if (WireCheck::JsonDepth(*packet) > kMAX_DEPTH) return ErrorAnswer(ServerError::kTOO_DEEP, "PACKET: nested too deep");
    Json parsed = Json::parse(*packet, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return ErrorAnswer(ServerError::kPACKET_NOT_OBJECT, "PACKET: not a JSON object");

    int64_t now = m_NowMs();
    Json answer;
    bool ok = m_Storage.UpdateUser(uid, false, [&](Json& doc) {
        if (!doc.is_object()) {
            answer = ErrorAnswer(ServerError::kNO_RECORD, "no record: call reqGetAll first");
            return false;
        }
        if (doc.value("DT", int64_t{-1}) != *stamp) {
            answer = ErrorAnswer(ServerError::kDUPLICATE_ACCESS, "the record was opened on another device");
            return false;
        }
        UpdateResult r = UserUpdate::Apply(doc, parsed, now);
        if (r.error != 0) {
            // A client that sends what the record cannot hold is worth an operator's look.
            ServerLog::Warning("GameService::Update", uid + ": refused " + std::to_string(r.error) + " " + r.message);
            answer = ErrorAnswer(r.error, r.message);
            return false;
        }
        doc = std::move(r.record);
        answer = std::move(r.answer);
        return true;
    });
    if (!ok) return ErrorAnswer(ServerError::kSTORAGE, "record unavailable");
    return answer;
}
