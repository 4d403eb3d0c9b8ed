#pragma once
#include <functional>
#include <string>

// The Twitter client library as sign-in uses it: a session with a token and a secret.
class TwitterClient {
public:
    virtual ~TwitterClient() = default;
    // True at once when a session exists; otherwise logs in and calls back true on success.
    virtual void Authenticate(std::function<void(bool)> successCallback) = 0;
    virtual bool HasSession() const = 0;
    virtual std::string SessionToken() const = 0;
    virtual std::string SessionSecret() const = 0;
    virtual void SignOut() = 0;
};
