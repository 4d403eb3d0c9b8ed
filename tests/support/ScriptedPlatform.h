/*
 * Records the calls made to each platform service and replies from public fields that a test sets
 * beforehand. Account calls queue up until the test completes them, and achievement reports keep
 * their callbacks for the test to run. Google, Facebook and Twitter sign-ins instead call back
 * before they return, as does the dependency check unless it is deferred. The counters and logs
 * only grow, so a test that signs in twice compares totals.
 */
#pragma once
// Test doubles of the platform services: each records what it was asked and answers as the
// test scripts it, at once or when the test says so.
#include "platform/AccountService.h"
#include "platform/AnalyticsService.h"
#include "platform/FacebookClient.h"
#include "platform/GoogleGameService.h"
#include "platform/HostActivity.h"
#include "platform/TwitterClient.h"

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

class ScriptedAccountService : public AccountService {
public:
    struct Call {
        std::string kind;  // "refresh", "anonymous", "credential", "link"
        AuthCredential credential;
        Completion done;
    };
    DependencyStatus status = DependencyStatus::Available;
    // Read when the check is asked for, so it must be set before then; changing it later does not
    // release a check already held.
    bool deferCheck = false;  // keep the check pending until FinishCheck
    std::function<void(DependencyStatus)> pendingCheck;
    std::optional<std::string> uid;
    std::string idToken;
    // Each entry owns its callback, which runs only through Complete; a call left here is never
    // answered.
    std::deque<Call> calls;       // pending, oldest first
    // Keeps its entries when Complete takes a call off `calls`, so it still shows the whole
    // sequence afterwards.
    std::vector<std::string> log;  // every call's kind, in order
    int signOuts = 0;
    int ticks = 0;
    bool lost = false;  // the remembered account cannot be restored
    std::optional<std::vector<std::string>> providers;
    bool completeOnOtherThread = false;

    void CheckDependencies(std::function<void(DependencyStatus)> done) override {
        if (deferCheck) {
            pendingCheck = std::move(done);
            return;
        }
        done(status);
    }
    // Needs a check held by `deferCheck`, since calling an empty std::function throws. The status
    // is read now, not when the check was asked for, so a test can change it in between. The
    // exchange empties the slot before the callback runs, leaving room for that callback to ask
    // for another check.
    void FinishCheck() { std::exchange(pendingCheck, nullptr)(status); }
    std::optional<std::string> CurrentUserId() const override { return uid; }
    std::string IdToken() const override { return idToken; }
    void Refresh(Completion done) override { Add("refresh", {}, std::move(done)); }
    void SignInAnonymously(Completion done) override { Add("anonymous", {}, std::move(done)); }
    void SignInWithCredential(const AuthCredential& c, Completion done) override { Add("credential", c, std::move(done)); }
    void LinkWithCredential(const AuthCredential& c, Completion done) override { Add("link", c, std::move(done)); }
    void SignOut() override {
        ++signOuts;
        uid.reset();
        idToken.clear();
    }
    void Tick() override { ++ticks; }
    std::optional<std::vector<std::string>> CurrentProviders() const override { return providers; }
    bool RememberedAccountLost() const override { return lost; }
    void DiscardLostAccount() override { lost = false; }

    // Completes the oldest pending call; a successful sign-in makes `newUid` current.
    void Complete(const AsyncResult& result, const std::string& newUid = "user-1") {
        // `calls` must not be empty here. The call is taken off the queue before its callback
        // runs, so a callback that makes a new request adds it behind those still pending.
        Call call = std::move(calls.front());
        calls.pop_front();
        // A refresh or a link keeps the current user. With the default argument, a successful
        // "anonymous" call gives uid "user-1" and token "id-token-of-user-1"; a "link" completed
        // next with "user-2" changes neither. Both fields are set before the callback, which
        // therefore sees the new state; a failure leaves them alone.
        if (result.IsSuccess() && call.kind != "refresh" && call.kind != "link") uid = newUid;
        if (result.IsSuccess()) idToken = "id-token-of-" + uid.value_or("");
        if (completeOnOtherThread) {
            // Runs the callback off the test's thread, yet joins at once: it has finished when
            // Complete returns, and the locals captured by reference outlive the thread.
            std::thread([&] { call.done(result); }).join();
        } else {
            call.done(result);
        }
    }

private:
    void Add(std::string kind, AuthCredential c, Completion done) {
        // Copies the kind before the next line moves it away.
        log.push_back(kind);
        calls.push_back({std::move(kind), std::move(c), std::move(done)});
    }
};

class ScriptedGoogleService : public GoogleGameService {
public:
    Config config;
    bool debugLog = false, active = false;
    bool authenticated = false;
    bool authenticateResult = true;  // what the next sign-in gives
    int authenticateCalls = 0;
    int signOuts = 0;
    std::string idToken, serviceIdToken;
    std::vector<PlatformAchievement> achievements;
    std::vector<std::pair<std::string, double>> reports;
    // Filled in step with `reports`, so entry i answers report i as long as the test removes
    // nothing from either.
    std::vector<std::function<void(bool)>> pendingReports;  // answered by the test
    int loads = 0, shows = 0;
    std::vector<std::string> defined;
    void DefineAchievements(const std::vector<std::string>& ids) override { defined = ids; }

    void Configure(const Config& c) override { config = c; }
    void SetDebugLog(bool e) override { debugLog = e; }
    void Activate() override { active = true; }
    bool IsAuthenticated() const override { return authenticated; }
    void Authenticate(std::function<void(bool)> done) override {
        ++authenticateCalls;
        // Set before the callback so that it sees the outcome; a refused attempt also ends an
        // earlier sign-in.
        authenticated = authenticateResult;
        done(authenticateResult);
    }
    void Authenticate(std::function<void(bool, const std::string&)> done) override {
        // Goes through the overload above, so one request counts once in `authenticateCalls`; the
        // message is "refused" on failure and empty on success.
        Authenticate([done](bool ok) { done(ok, ok ? "" : "refused"); });
    }
    std::string GetIdToken() const override { return idToken; }
    std::string GetServiceIdToken() const override { return serviceIdToken; }
    void SignOut() override {
        ++signOuts;
        authenticated = false;
    }
    void LoadAchievements(std::function<void(const std::vector<PlatformAchievement>&)> done) override {
        ++loads;
        done(achievements);
    }
    void ReportProgress(const std::string& id, double percent, std::function<void(bool)> done) override {
        reports.push_back({id, percent});
        pendingReports.push_back(std::move(done));
    }
    void ShowAchievementsUI() override { ++shows; }
};

class ScriptedFacebook : public FacebookClient {
public:
    std::string tokenToGive;  // empty = the player cancels
    std::string token;
    int authenticateCalls = 0, signOuts = 0;
    void Authenticate(std::function<void(const std::string&)> cb) override {
        ++authenticateCalls;
        // A token already held is kept, so changing `tokenToGive` has no effect until SignOut
        // clears it. On a cancel the callback gets an empty string.
        if (token.empty()) token = tokenToGive;
        cb(token);
    }
    std::string GetToken() const override { return token; }
    void SignOut() override {
        ++signOuts;
        token.clear();
    }
};

class ScriptedTwitter : public TwitterClient {
public:
    bool succeed = true;
    std::string token, secret;
    int authenticateCalls = 0, signOuts = 0;
    void Authenticate(std::function<void(bool)> cb) override {
        ++authenticateCalls;
        // A failed attempt leaves an existing session in place: the callback gets false while
        // HasSession can still be true.
        if (succeed && token.empty()) token = "tw-token", secret = "tw-secret";
        cb(succeed);
    }
    bool HasSession() const override { return !token.empty(); }
    std::string SessionToken() const override { return token; }
    std::string SessionSecret() const override { return secret; }
    void SignOut() override {
        ++signOuts;
        token.clear(), secret.clear();
    }
};

class ScriptedAnalytics : public AnalyticsService {
public:
    struct Event {
        std::string name;
        std::vector<AnalyticsParameter> params;
    };
    std::string uid;
    std::vector<Event> events;
    void SetUserId(const std::string& u) override { uid = u; }
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& p) override { events.push_back({name, p}); }
};

class ScriptedHost : public HostActivity {
public:
    struct Call {
        std::string method;
        std::vector<HostValue> args;
    };
    std::vector<Call> calls;
    std::set<std::string> failing;  // methods whose call fails
    std::set<std::string> installed;
    bool Call(const std::string& method, const std::vector<HostValue>& args) override {
        // Recorded before the outcome is decided, so methods listed in `failing` show up in
        // `calls` too.
        calls.push_back({method, args});
        return !failing.count(method);
    }
    bool HasLaunchIntent(const std::string& id) override { return installed.count(id) > 0; }
    // Lets a test play the host's side, passing a message to the game through the base class's
    // Send.
    void Answer(const std::string& object, const std::string& method, const std::string& message) { Send(object, method, message); }
};
