#pragma once
#include <functional>
#include <string>

// The Facebook client library as sign-in uses it.
class FacebookClient {
public:
    virtual ~FacebookClient() = default;
    // Signs in (initialising the library first when needed) and calls back with the access
    // token, or with the empty text when the player cancelled or sign-in failed. With a token
    // already held it calls back at once.
    virtual void Authenticate(std::function<void(const std::string& token)> tokenCallback) = 0;
    virtual std::string GetToken() const = 0;
    bool HasToken() const { return !GetToken().empty(); }
    virtual void SignOut() = 0;
};
