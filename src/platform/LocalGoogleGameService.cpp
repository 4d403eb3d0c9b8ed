/*
 * Signs a local player in and exchanges achievements with the game server over HTTP. Sign-in
 * stores the name from LocalIdentity in m_sPlayer, which decides both IsAuthenticated and the ID
 * token. The achievement calls do not look at that name: they carry the token that
 * m_Options.accountIdToken returns at the time of the call. Results arrive later through
 * PlatformPump, and callbacks that touch the object first test m_Life and drop the answer once it
 * has expired.
 */
#include "platform/LocalGoogleGameService.h"

#include "engine/HttpRequest.h"
#include "engine/Log.h"
#include "engine/meta/Json.h"
#include "platform/LocalIdentity.h"
#include "platform/PlatformPump.h"

#include <algorithm>

namespace {
constexpr const char* kWHERE = "LocalGoogleGameService";
}

// All trailing slashes go, so a base ending in "//" still gets exactly one slash before
// "achievements".
LocalGoogleGameService::LocalGoogleGameService(Options options) : m_Options(std::move(options)) {
    while (!m_Options.baseUrl.empty() && m_Options.baseUrl.back() == '/') m_Options.baseUrl.pop_back();
}

void LocalGoogleGameService::Authenticate(std::function<void(bool)> done) {
    // The lambda takes two parameters on purpose: that selects the overload with a message, where
    // a one-parameter lambda would call this function again without end.
    Authenticate([done = std::move(done)](bool ok, const std::string&) {
        if (done) done(ok);
    });
}

void LocalGoogleGameService::Authenticate(std::function<void(bool, const std::string& message)> done) {
    // Ask may answer at once from the settings; posting first keeps `done` from running inside the
    // caller's own call.
    PlatformPump::Post([this, life = std::weak_ptr<int>(m_Life), done = std::move(done)] {
        if (life.expired()) return;
        LocalIdentity::Ask("google", [this, life, done](std::optional<std::string> id) {
            // Checked a second time because a sign-in prompt can stay open long after the posted
            // step ran.
            if (life.expired()) return;
            // Backing out stores an empty name, which also ends an earlier sign-in.
            m_sPlayer = id.value_or("");
            if (m_bDebugLog) Log::Info(kWHERE, m_sPlayer.empty() ? "sign-in cancelled" : "signed in");
            if (done) done(!m_sPlayer.empty(), m_sPlayer.empty() ? "cancelled" : "");
        });
    });
}

std::string LocalGoogleGameService::GetIdToken() const { return m_Config.requestIdToken ? m_sPlayer : std::string(); }

void LocalGoogleGameService::LoadAchievements(std::function<void(const std::vector<PlatformAchievement>&)> done) {
    HttpRequest::Options o;
    o.url = m_Options.baseUrl + "/achievements";
    std::string token = m_Options.accountIdToken ? m_Options.accountIdToken() : "";
    // Without a token the request still goes out, only without the Authorization header.
    if (!token.empty()) o.headers.push_back({"Authorization", "Bearer " + token});
    PlatformPump::Send(std::move(o), [this, life = std::weak_ptr<int>(m_Life), done = std::move(done)](HttpRequest& request) {
        if (life.expired()) return;
        // Every defined achievement, not yet complete unless the server has it.
        std::vector<PlatformAchievement> list;
        for (const auto& id : m_Options.achievementIds) list.push_back({id, 0, false});
        // With exceptions turned off, unreadable text gives a discarded value that is no object,
        // so it ends in the same branch as a transport error.
        Json body = Json::parse(request.Text(), nullptr, false);
        if (!request.Error().empty() || !body.is_object() || !body.contains("achievements") || !body["achievements"].is_array()) {
            Log::Warning(kWHERE, "achievements could not be loaded: " + request.Error());
            // A failure hands over an empty list, not the defined ids at 0 percent, so callers can
            // tell it from a player without progress as long as ids are defined.
            if (done) done({});
            return;
        }
        for (const auto& a : body["achievements"]) {
            if (!a.is_object() || !a.contains("ACHIEVEMENT_ID") || !a["ACHIEVEMENT_ID"].is_string()) continue;
            std::string id = a["ACHIEVEMENT_ID"];
            auto it = std::find_if(list.begin(), list.end(), [&](const PlatformAchievement& p) { return p.id == id; });
            // Ids the server knows but the options lack are appended; `it` is taken from insert
            // because growing the vector invalidates older iterators.
            if (it == list.end()) it = list.insert(list.end(), PlatformAchievement{id});
            it->completed = a.value("COMPLETE", false);
            // An entry without a numeric PROGRESS counts as 100 percent; one with PROGRESS 40 gets
            // 40.0, whatever COMPLETE says.
            it->percentCompleted = a.contains("PROGRESS") && a["PROGRESS"].is_number() ? a["PROGRESS"].get<double>() : 100.0;
        }
        if (done) done(list);
    });
}

void LocalGoogleGameService::ReportProgress(const std::string& id, double percent, std::function<void(bool)> done) {
    // The server keeps completions only; partial progress is not stored.
    if (percent < 100) {
        // A report of 99.9 ends here with true and no request; it is posted so that the answer
        // comes after the call returns, as on the server path.
        PlatformPump::Post([done = std::move(done)] {
            if (done) done(true);
        });
        return;
    }
    HttpRequest::Options o;
    o.method = "POST";
    o.url = m_Options.baseUrl + "/achievements/complete";
    o.contentType = "application/json";
    o.body = Json{{"id", id}}.dump();
    std::string token = m_Options.accountIdToken ? m_Options.accountIdToken() : "";
    if (!token.empty()) o.headers.push_back({"Authorization", "Bearer " + token});
    // Captures no `this`, so the caller is answered even if the service is destroyed while the
    // request is under way.
    PlatformPump::Send(std::move(o), [id, done = std::move(done)](HttpRequest& request) {
        bool ok = request.Error().empty();
        if (!ok) Log::Warning(kWHERE, "achievement " + id + " was not recorded: " + request.Error());
        if (done) done(ok);
    });
}

void LocalGoogleGameService::ShowAchievementsUI() {
    LoadAchievements([this, life = std::weak_ptr<int>(m_Life)](const std::vector<PlatformAchievement>& list) {
        if (life.expired()) return;
        // A failed load also arrives here, as an empty list.
        if (OnShowAchievements) OnShowAchievements(list);
        else Log::Info(kWHERE, "achievement list: " + std::to_string(list.size()) + " achievements");
    });
}
