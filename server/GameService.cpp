/*
 * Reads and changes the server record and the users' JSON records in storage and turns each
 * outcome, refusals included, into a JSON answer. GetAll opens a session by stamping the user's
 * record with a fresh DT, and Update accepts a packet only while the record still carries the DT
 * sent with it, so GetAll has to come first. Changes run in callbacks given to the storage, which
 * edit the record and return false to refuse. The economy rules are kept as a short-lived cache
 * shared between threads under m_RulesMutex.
 */
#include "GameService.h"

#include "ServerError.h"
#include "ServerLog.h"
#include "ServerRecord.h"
#include "UserUpdate.h"
#include "WireCheck.h"
#include "data/records/Constants.h"

#include <limits>

namespace {
constexpr int64_t kINT64_MAX = std::numeric_limits<int64_t>::max();
}

// The storage is held by reference and the tables by raw pointer, so both must outlive the
// service.
GameService::GameService(Storage& storage, std::function<int64_t()> nowMs, int defaultBundleVersion, EconomyTables* tables,
                         std::string storeKey)
    : m_Storage(storage),
      m_NowMs(std::move(nowMs)),
      m_DefaultBundleVersion(defaultBundleVersion),
      m_Tables(tables),
      m_StoreKey(std::move(storeKey)) {}

// Forgets the tables before clearing the stamp: the other way round, a CurrentRules() in between
// could cache the old rules for another second.
void GameService::ReloadRules() {
    if (m_Tables) m_Tables->Forget();
    std::lock_guard lock(m_RulesMutex);
    m_RulesAt = 0;
}

// The lock is not held while the record and tables are read, so a slow lookup doesn't block other
// callers; two threads may then do the same lookup, and the later one's result stays.
std::shared_ptr<const EconomyRules> GameService::CurrentRules() {
    if (!m_Tables) return nullptr;
    int64_t now = m_NowMs();
    {
        std::lock_guard lock(m_RulesMutex);
        // Zero means nothing is cached. With rules cached at 5000, calls at 5000 to 5999 reuse
        // them and 6000 looks again; a clock set back to 4000 also looks again instead of trusting
        // a stamp from the future.
        if (m_RulesAt != 0 && now >= m_RulesAt && now - m_RulesAt < 1000) return m_Rules;
    }
    auto record = ServerRecordNow();
    int version = record ? EconomyTables::CurrentVersion(*record) : 0;
    // Version 0 stands for a server record that could not be read or names no version; the default
    // is used then.
    auto rules = m_Tables->ForVersion(version != 0 ? version : m_DefaultBundleVersion);
    std::lock_guard lock(m_RulesMutex);
    m_Rules = rules;
    m_RulesAt = now;
    return rules;
}

Json GameService::ErrorAnswer(int code, const std::string& message) { return Json{{"ERROR", code}, {"MESSAGE", message}}; }

// Returns nullopt when storage fails, which differs from a record that is merely null: that one is
// created here with the defaults.
std::optional<Json> GameService::ServerRecordNow() {
    auto stored = m_Storage.LoadServerRecord();
    if (!stored) return std::nullopt;
    if (!stored->is_null()) return stored;
    Json made;
    bool ok = m_Storage.UpdateServerRecord([&](Json& doc) {
        // Checked again inside the update, because another request or process may have created the
        // record since the load; its version is then kept and returned.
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
    // An absent or empty LOCAL_DT is accepted; other text must be a decimal that fits int64_t. The
    // value is only checked, not stored.
    if (localDt && !localDt->empty() && !WireCheck::DecimalKey(*localDt, kINT64_MAX))
        return ErrorAnswer(ServerError::kBAD_FIELD, "LOCAL_DT: not a decimal time");
    // Fetched before UpdateUser because this call may itself write to storage, which should not
    // happen inside the user's update.
    auto server = ServerRecordNow();
    if (!server) return ErrorAnswer(ServerError::kSTORAGE, "server record unavailable");
    const Json serverMail = server->is_object() ? server->value("MAIL", Json::object()) : Json::object();
    int64_t now = m_NowMs();
    Json view;
    bool ok = m_Storage.UpdateUser(uid, true, [&](Json& doc) {
        if (!doc.is_object()) doc = UserUpdate::NewRecord(0);
        // Each session gets a stamp no earlier session had, even within one millisecond.
        int64_t previous = doc.value("DT", int64_t{0});
        // With a previous stamp of 1000 and a clock at 1000 or behind it, the new stamp is 1001,
        // so an Update still holding 1000 is refused.
        doc["DT"] = std::max(now, previous + 1);
        if (country) doc["_COUNTRY"] = *country;
        UserUpdate::DeliverServerMail(doc, serverMail, now);
        view = UserUpdate::PublicView(doc);
        return true;
    });
    if (!ok) return ErrorAnswer(ServerError::kSTORAGE, "record unavailable");
    return view;
}

// Checks run from cheap to costly: size and nesting are bounded on the raw text before it is
// parsed, and the user's record is opened last.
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
    EconomyContext economy;
    auto rules = CurrentRules();
    // A raw pointer into `rules`, whose shared_ptr keeps the tables alive to the end of this call
    // even if ReloadRules() or another thread replaces the cached ones.
    economy.rules = rules.get();
    economy.storeKey = m_StoreKey;
    // Only a clover rise can be the linking reward, so only then is the account's link looked up.
    if (auto items = parsed.find("ITEM"); items != parsed.end() && items->is_object() && items->contains(std::to_string(Constants::kITEM_CLOVER))) {
        auto providers = m_Storage.Providers(uid);
        if (!providers) return ErrorAnswer(ServerError::kSTORAGE, "account unavailable");
        economy.linked = !providers->empty();
    }
    Json answer;
    ReplayKey replayed;
    auto written = m_Storage.ChangeUser(
        uid, false,
        [&](Json& doc, Storage::UserWrite& write) {
            if (!doc.is_object()) {
                answer = ErrorAnswer(ServerError::kNO_RECORD, "no record: call reqGetAll first");
                return false;
            }
            // The stamp is compared inside the storage callback, on the same copy of the record
            // that is then changed, not on one loaded earlier.
            if (doc.value("DT", int64_t{-1}) != *stamp) {
                answer = ErrorAnswer(ServerError::kDUPLICATE_ACCESS, "the record was opened on another device");
                return false;
            }
            UpdateResult r = UserUpdate::Apply(doc, parsed, now, economy);
            if (r.error != 0) {
                // A client that sends what the record cannot hold is worth an operator's look.
                ServerLog::Warning("GameService::Update", uid + ": refused " + std::to_string(r.error) + " " + r.message);
                answer = ErrorAnswer(r.error, r.message);
                return false;
            }
            // The new record, its ledger entries and its once-only keys are handed over together.
            // Nothing in `doc` is replaced before this point, so a refusal above leaves no
            // half-applied packet.
            doc = std::move(r.record);
            answer = std::move(r.answer);
            write.ledger = std::move(r.ledger);
            write.once = std::move(r.once);
            write.time = now;
            return true;
        },
        &replayed);
    // On a replay the answer built in the callback is dropped, since it describes a change that
    // was not kept. A refusal made in the callback falls through to the last line, which returns
    // its error.
    if (written == Storage::WriteResult::Replayed) {
        ServerLog::Warning("GameService::Update", uid + ": refused replayed " + replayed.kind + " " + replayed.id);
        return replayed.kind == "payload" ? ErrorAnswer(ServerError::kPAYLOAD_REPEATED, "PAYLOAD: delivery " + replayed.id + " was already applied")
                                          : ErrorAnswer(ServerError::kTRANSACTION_REPEATED, replayed.kind + " " + replayed.id + " was already credited");
    }
    if (written == Storage::WriteResult::Failed) return ErrorAnswer(ServerError::kSTORAGE, "record unavailable");
    return answer;
}
