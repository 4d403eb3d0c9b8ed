#pragma once
#include "platform/AccountService.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HttpRequest;

// The account service of nightmark-server (/auth/…), over HTTP polled once per frame.
// The signed-in account is remembered as its user id and refresh token in `accountFile`
// (permissions 0600). Refresh tokens rotate on every use, so a copy of that file stops working
// once the device has refreshed; ID tokens live in memory only. No token is ever logged.
// The file is replaced only once the new token is durably written: until then it keeps the
// previous one (which the service takes once within its grace window) and the write is tried
// again. Transient refresh failures (no answer, 5xx) are retried; a damaged file or a refused
// token makes the remembered account lost, never silently replaced.
// Completions run on the main thread, on a later frame than the call.
class ServerAccountService : public AccountService {
public:
    struct Options {
        std::string baseUrl;      // e.g. "http://127.0.0.1:8080"; "/auth/…" is appended
        std::string accountFile;  // empty = {persistent}/account.json
        double refreshAheadSeconds = 300;  // refresh this long before the ID token expires
        double retrySeconds = 30;          // after a failed refresh, wait this long to try again
        int refreshAttempts = 4;           // tries of one refresh against transient failures
        double firstRetryDelay = 1;        // seconds before the second try, doubled after each
        double rewriteSeconds = 5;         // between tries to write the account file
    };
    explicit ServerAccountService(Options options);

    void CheckDependencies(std::function<void(DependencyStatus)> done) override;
    std::optional<std::string> CurrentUserId() const override;
    std::string IdToken() const override { return m_sIdToken; }
    void Refresh(Completion done) override;
    void SignInAnonymously(Completion done) override;
    void SignInWithCredential(const AuthCredential& credential, Completion done) override;
    void LinkWithCredential(const AuthCredential& credential, Completion done) override;
    void SignOut() override;
    void Tick() override;
    std::optional<std::vector<std::string>> CurrentProviders() const override { return m_ListOfProvider; }
    bool RememberedAccountLost() const override { return m_bLost; }
    void DiscardLostAccount() override;
    // True while the account file holds an older token than the session (its write failed).
    bool IsAccountFileStale() const { return m_bFileStale; }

    const std::string& AccountFile() const { return m_Options.accountFile; }

private:
    using Answer = std::function<void(const AsyncResult&, long httpStatus)>;
    // Posts a JSON body to /auth/{path}; a session answer replaces the current one.
    void Call(const std::string& path, const std::string& body, bool withToken, Answer done);
    AsyncResult TakeSession(HttpRequest& request, uint64_t generation);
    void Remember();
    void Forget();
    void LoadRemembered();
    void SendRefresh();
    void WaitToRetry(double realTime);
    void FinishRefresh(const AsyncResult& result);
    // The service refused the remembered account: it is kept on disk, unused, until the player decides.
    void MarkLost(const std::string& why);

    Options m_Options;
    std::string m_sUid;
    std::string m_sRefreshToken;
    std::string m_sIdToken;
    double m_dIdTokenExpiry = 0;  // Engine::RealTime() seconds
    double m_dAutoRefreshAt = 0;  // no background refresh before this time
    // Changes at every sign-out, so answers to calls made before it are dropped.
    uint64_t m_nGeneration = 0;
    bool m_bRefreshing = false;
    int m_nRefreshAttempt = 0;
    bool m_bRetryPending = false;
    bool m_bFileStale = false;
    double m_dRewriteAt = 0;
    bool m_bLost = false;
    std::optional<std::vector<std::string>> m_ListOfProvider;
    std::vector<Completion> m_ListOfRefreshWaiter;
    std::shared_ptr<int> m_Life = std::make_shared<int>(0);
};
