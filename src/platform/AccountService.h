#pragma once
#include "platform/AsyncResult.h"
#include "platform/AuthCredential.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The authentication service: gives every player an account and a stable user id, and
// remembers the signed-in account on the device. Every asynchronous operation completes later,
// exactly once, with success, fault or cancellation; implementations may complete on another
// thread, so callers hand results to the main thread themselves.
class AccountService {
public:
    enum class DependencyStatus { Available, UnavailableMissing, UnavailableInvalid, UnavailableOther };
    using Completion = std::function<void(const AsyncResult&)>;

    virtual ~AccountService() = default;

    virtual void CheckDependencies(std::function<void(DependencyStatus)> done) = 0;
    // The signed-in (or remembered) account's user id; nullopt when there is none.
    virtual std::optional<std::string> CurrentUserId() const = 0;
    // The ID token for requests to the game server ("Authorization: Bearer"); empty until the
    // account has signed in or refreshed in this run.
    virtual std::string IdToken() const = 0;

    // Refreshes the current account's session; faults when there is none.
    virtual void Refresh(Completion done) = 0;
    virtual void SignInAnonymously(Completion done) = 0;
    virtual void SignInWithCredential(const AuthCredential& credential, Completion done) = 0;
    // Adds the identity to the current account; faults when it belongs to another account.
    virtual void LinkWithCredential(const AuthCredential& credential, Completion done) = 0;
    // Forgets the account on this device; operations still running complete as cancelled.
    virtual void SignOut() = 0;
    // Once per frame: keeps the session's ID token fresh.
    virtual void Tick() {}

    // The signed-in account's provider identities ("google", "facebook", "twitter"; none for a
    // guest), as the service last said; nullopt when it has not said.
    virtual std::optional<std::vector<std::string>> CurrentProviders() const { return std::nullopt; }
    // True when the account remembered on this device can no longer be signed in (its file is
    // damaged, or the service refused it). Nothing replaces it silently: it stays until the
    // player signs in with a provider or chooses a new start (DiscardLostAccount).
    virtual bool RememberedAccountLost() const { return false; }
    // Sets the lost account aside (a copy is kept), so a new account can be made.
    virtual void DiscardLostAccount() {}

    static AuthCredential FacebookCredential(const std::string& accessToken) { return {"facebook", accessToken, {}}; }
    static AuthCredential TwitterCredential(const std::string& token, const std::string& secret) { return {"twitter", token, secret}; }
    static AuthCredential GoogleCredential(const std::string& idToken, const std::string& accessToken = {}) {
        return {"google", idToken, accessToken};
    }
};
