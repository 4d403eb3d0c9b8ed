/*
 * Keeps the game account's session against an HTTP account service and remembers it in a file
 * across runs. Sign-in, link and refresh calls all go through Call, whose answer TakeSession
 * checks, stores and writes to disk. The generation counter ties each answer to the session it was
 * asked under, so a late one is cancelled instead of overwriting newer state. Refreshes share one
 * request and a list of waiters. Tick has to be called regularly: it rewrites a stale file and
 * renews the ID token ahead of its expiry.
 */
#include "platform/ServerAccountService.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/FileUtil.h"
#include "engine/HttpRequest.h"
#include "engine/Log.h"
#include "engine/meta/Json.h"
#include "platform/PlatformPump.h"

#include <cstdio>

namespace {
constexpr const char* kWHERE = "ServerAccountService";

// rfind from position 0 can only match at the start, so this is a prefix test.
bool IsHttpUrl(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

// The service's own words for a refused call, else the transfer's error text.
std::string FaultText(HttpRequest& request) {
    // Parsing does not throw here; a body that is not JSON gives a non-object value and falls
    // through to the transfer's error.
    Json body = Json::parse(request.Text(), nullptr, false);
    if (body.is_object() && body.contains("error") && body["error"].is_string()) return body["error"].get<std::string>();
    return request.Error();
}

// No answer, or a server that could not serve it now: worth another try with the same token.
bool IsTransient(long status) { return status == 0 || status == 408 || status == 429 || status >= 500; }
}  // namespace

ServerAccountService::ServerAccountService(Options options) : m_Options(std::move(options)) {
    while (!m_Options.baseUrl.empty() && m_Options.baseUrl.back() == '/') m_Options.baseUrl.pop_back();
    if (m_Options.accountFile.empty()) m_Options.accountFile = FileUtil::Join(Application::PersistentDataPath(), "account.json");
    LoadRemembered();
}

// Restores the user id and refresh token but no ID token. CurrentUserId therefore answers at once,
// while Tick does nothing for this account until an explicit Refresh has brought an ID token. A
// missing file just means signed out; a damaged one sets m_bLost and stays on disk.
void ServerAccountService::LoadRemembered() {
    auto text = FileUtil::ReadText(m_Options.accountFile);
    if (!text) return;
    Json j = Json::parse(*text, nullptr, false);
    if (!j.is_object() || !j.contains("uid") || !j["uid"].is_string() || !j.contains("refreshToken") ||
        !j["refreshToken"].is_string() || j["uid"].get<std::string>().empty() || j["refreshToken"].get<std::string>().empty()) {
        Log::Warning(kWHERE, "the remembered account in " + m_Options.accountFile + " is damaged; it cannot be restored");
        m_bLost = true;
        return;
    }
    m_sUid = j["uid"];
    m_sRefreshToken = j["refreshToken"];
}

void ServerAccountService::Remember() {
    Json j{{"uid", m_sUid}, {"refreshToken", m_sRefreshToken}};
    // Written atomically: on failure the file still holds the previous token, whole.
    bool written = FileUtil::WriteAtomic(m_Options.accountFile, j.dump(), 0600);
    // Only the first failure in a row is logged, since m_bFileStale is already set on the later
    // ones. Tick tries again once m_dRewriteAt has passed.
    if (!written && !m_bFileStale)
        Log::Error(kWHERE, "cannot write " + m_Options.accountFile + "; it keeps the previous token and is written again later");
    if (written && m_bFileStale) Log::Info(kWHERE, m_Options.accountFile + " is up to date again");
    m_bFileStale = !written;
    m_dRewriteAt = Engine::Get().RealTime() + m_Options.rewriteSeconds;
}

void ServerAccountService::Forget() {
    m_sUid.clear();
    m_sRefreshToken.clear();
    m_sIdToken.clear();
    m_dIdTokenExpiry = 0;
    m_bFileStale = false;
    m_bLost = false;
    m_ListOfProvider.reset();
    // Calls still in flight carry the old number, so TakeSession cancels their answers and the
    // session stays signed out.
    ++m_nGeneration;
    if (FileUtil::Exists(m_Options.accountFile)) FileUtil::Remove(m_Options.accountFile);
    // While a retry is waiting there is no request in flight whose answer could end the refresh,
    // so the waiters are answered from here. The post keeps their callbacks out of the SignOut
    // call.
    if (m_bRetryPending) {
        m_bRetryPending = false;
        PlatformPump::Post([this, life = std::weak_ptr<int>(m_Life)] {
            if (!life.expired()) FinishRefresh(AsyncResult::Cancel("signed out"));
        });
    }
}

// Clears the session in memory like Forget but leaves the file in place and sets m_bLost, which
// changes the message Refresh gives from then on. The file moves aside only when a new session
// arrives.
void ServerAccountService::MarkLost(const std::string& why) {
    Log::Warning(kWHERE, "the remembered account cannot be restored (" + why + "); it is kept in " + m_Options.accountFile);
    m_sUid.clear();
    m_sRefreshToken.clear();
    m_sIdToken.clear();
    m_dIdTokenExpiry = 0;
    m_bFileStale = false;
    m_bLost = true;
    m_ListOfProvider.reset();
    ++m_nGeneration;
}

void ServerAccountService::DiscardLostAccount() {
    if (!m_bLost) return;
    m_bLost = false;
    // Kept beside, for support to look at; the next sign-in writes a fresh file.
    const std::string aside = m_Options.accountFile + ".lost";
    // A failed move is only logged; the Remember that follows in TakeSession then writes to the
    // same path.
    if (FileUtil::Exists(m_Options.accountFile) && std::rename(m_Options.accountFile.c_str(), aside.c_str()) != 0)
        Log::Warning(kWHERE, "cannot move " + m_Options.accountFile + " aside");
}

void ServerAccountService::CheckDependencies(std::function<void(DependencyStatus)> done) {
    DependencyStatus status = m_Options.baseUrl.empty() ? DependencyStatus::UnavailableMissing
                              : IsHttpUrl(m_Options.baseUrl) ? DependencyStatus::Available
                                                             : DependencyStatus::UnavailableInvalid;
    PlatformPump::Post([done = std::move(done), status] {
        if (done) done(status);
    });
}

std::optional<std::string> ServerAccountService::CurrentUserId() const {
    if (m_sUid.empty()) return std::nullopt;
    return m_sUid;
}

// Checks the whole answer before changing any field, so a failed or malformed one leaves the
// current session as it was. The generation comes first: an outdated answer is cancelled whatever
// it contains.
AsyncResult ServerAccountService::TakeSession(HttpRequest& request, uint64_t generation) {
    if (generation != m_nGeneration) return AsyncResult::Cancel("the account changed meanwhile");
    if (!request.Error().empty()) return AsyncResult::Fault(FaultText(request));
    Json j = Json::parse(request.Text(), nullptr, false);
    if (!j.is_object() || !j.contains("uid") || !j["uid"].is_string() || !j.contains("idToken") || !j["idToken"].is_string() ||
        !j.contains("refreshToken") || !j["refreshToken"].is_string() || j["uid"].get<std::string>().empty()) {
        Log::Warning(kWHERE, "the account service answered without a session");
        return AsyncResult::Fault("malformed answer");
    }
    // Without a numeric expiresIn the token is taken to last 3600 seconds: received at real time
    // 100, it expires at 3700.
    double expiresIn = j.contains("expiresIn") && j["expiresIn"].is_number() ? j["expiresIn"].get<double>() : 3600;
    // A new sign-in after the remembered account was lost: the old file goes aside, not away.
    DiscardLostAccount();
    // Left unset when the answer has no provider array, which differs from an empty list. Entries
    // that are not strings are skipped.
    m_ListOfProvider.reset();
    if (j.contains("providers") && j["providers"].is_array()) {
        m_ListOfProvider.emplace();
        for (const auto& p : j["providers"])
            if (p.is_string()) m_ListOfProvider->push_back(p.get<std::string>());
    }
    m_sUid = j["uid"];
    m_sIdToken = j["idToken"];
    m_sRefreshToken = j["refreshToken"];
    m_dIdTokenExpiry = Engine::Get().RealTime() + expiresIn;
    // Answers to calls made before this session would overwrite it.
    ++m_nGeneration;
    // Has to come after DiscardLostAccount, which would otherwise move the newly written file
    // aside.
    Remember();
    return AsyncResult::Success();
}

void ServerAccountService::Call(const std::string& path, const std::string& body, bool withToken, Answer done) {
    HttpRequest::Options o;
    o.method = "POST";
    o.url = m_Options.baseUrl + "/auth/" + path;
    o.body = body;
    o.contentType = "application/json";
    if (withToken) o.headers.push_back({"Authorization", "Bearer " + m_sIdToken});
    // Taken when the call is sent, so any sign-in, sign-out or loss before the answer makes the
    // two numbers differ.
    uint64_t generation = m_nGeneration;
    std::weak_ptr<int> life = m_Life;
    PlatformPump::Send(std::move(o), [this, life, generation, done = std::move(done), path](HttpRequest& request) {
        if (life.expired()) return;  // the service is gone; nobody waits for this answer
        AsyncResult result = TakeSession(request, generation);
        if (result.IsFaulted) Log::Warning(kWHERE, "/auth/" + path + " failed: " + result.Message);
        if (done) done(result, request.Status());
    });
}

// Answers through done on a later frame. A caller arriving during a refresh joins the waiters and
// gets the same result, without a request of its own.
void ServerAccountService::Refresh(Completion done) {
    if (m_sRefreshToken.empty()) {
        // The flag is copied now, so the message describes the state at the time of the call.
        PlatformPump::Post([done = std::move(done), lost = m_bLost] {
            if (done) done(AsyncResult::Fault(lost ? "the remembered account cannot be restored" : "no signed-in account"));
        });
        return;
    }
    // One refresh at a time: a second use of the same refresh token would revoke the session.
    m_ListOfRefreshWaiter.push_back(std::move(done));
    if (m_bRefreshing) return;
    m_bRefreshing = true;
    m_nRefreshAttempt = 0;
    SendRefresh();
}

void ServerAccountService::SendRefresh() {
    ++m_nRefreshAttempt;
    std::string spent = m_sRefreshToken;
    Call("refresh", Json{{"refreshToken", spent}}.dump(), false, [this, spent](const AsyncResult& result, long status) {
        // Acts on a failure only while the token that was sent is still the current one; otherwise
        // a refusal of an old token could discard a newer session.
        if (result.IsFaulted && m_sRefreshToken == spent) {
            if (status == 401 || status == 403) {
                MarkLost(result.Message);
            } else if (IsTransient(status) && m_nRefreshAttempt < m_Options.refreshAttempts) {
                // The same token again: if the service did rotate it, it takes it once more.
                m_bRetryPending = true;
                // The delay doubles with each attempt: 1, 2, then 4 times firstRetryDelay after
                // attempts 1, 2 and 3. Returning here leaves m_bRefreshing set and the waiters
                // queued, so new callers join this refresh.
                WaitToRetry(Engine::Get().RealTime() + m_Options.firstRetryDelay * double(1 << (m_nRefreshAttempt - 1)));
                return;
            }
        }
        FinishRefresh(result);
    });
}

// Looks once a frame; a sign-out meanwhile ends the wait (Forget answers the waiters).
void ServerAccountService::WaitToRetry(double at) {
    PlatformPump::Post([this, life = std::weak_ptr<int>(m_Life), at] {
        if (life.expired() || !m_bRetryPending) return;
        // Posting from inside a pumped call lands on the next frame, so this polls without
        // blocking the loop.
        if (Engine::Get().RealTime() < at) return WaitToRetry(at);
        m_bRetryPending = false;
        SendRefresh();
    });
}

void ServerAccountService::FinishRefresh(const AsyncResult& result) {
    // Kept fresh in the background, but not retried every frame while offline.
    m_dAutoRefreshAt = result.IsSuccess() ? 0 : Engine::Get().RealTime() + m_Options.retrySeconds;
    m_bRefreshing = false;
    // The flag is cleared and the list emptied before any callback runs, so a waiter that calls
    // Refresh again starts a new one and does not alter the list being walked.
    auto waiters = std::move(m_ListOfRefreshWaiter);
    m_ListOfRefreshWaiter.clear();
    for (auto& w : waiters)
        if (w) w(result);
}

void ServerAccountService::SignInAnonymously(Completion done) {
    Call("anonymous", "", false, [done = std::move(done)](const AsyncResult& r, long) {
        if (done) done(r);
    });
}

namespace {
std::string IdentityBody(const AuthCredential& c) {
    Json j{{"provider", c.provider}, {"credential", c.token}};
    // Twitter proves a session with its secret too; Google's access token is not sent.
    if (c.provider == "twitter" && !c.secret.empty()) j["secret"] = c.secret;
    return j.dump();
}
}  // namespace

void ServerAccountService::SignInWithCredential(const AuthCredential& credential, Completion done) {
    Call("provider", IdentityBody(credential), false, [done = std::move(done)](const AsyncResult& r, long) {
        if (done) done(r);
    });
}

// The answer goes through TakeSession like a sign-in, so it replaces the user id and both tokens
// with those the service returns.
void ServerAccountService::LinkWithCredential(const AuthCredential& credential, Completion done) {
    if (m_sUid.empty() || m_sIdToken.empty()) {
        PlatformPump::Post([done = std::move(done)] {
            if (done) done(AsyncResult::Fault("sign in first"));
        });
        return;
    }
    Call("link", IdentityBody(credential), true, [done = std::move(done)](const AsyncResult& r, long) {
        if (done) done(r);
    });
}

void ServerAccountService::SignOut() { Forget(); }

// The file is rewritten before the early returns, so a stale file is repaired even during a
// refresh or without an ID token.
void ServerAccountService::Tick() {
    double now = Engine::Get().RealTime();
    if (m_bFileStale && now >= m_dRewriteAt && !m_sRefreshToken.empty()) Remember();
    if (m_bRefreshing || m_sIdToken.empty() || m_sRefreshToken.empty()) return;
    // With an expiry at 3700 and a lead of 300 seconds, the refresh starts from 3400, unless a
    // recent failure still holds it back.
    if (now < m_dIdTokenExpiry - m_Options.refreshAheadSeconds || now < m_dAutoRefreshAt) return;
    Refresh(nullptr);
}
