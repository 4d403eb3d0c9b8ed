#pragma once
#include "platform/FacebookClient.h"
#include "platform/TwitterClient.h"

#include <memory>

// Stand-in provider clients of this machine. The provider's sign-in screen is the local
// identity setting (LocalIdentity): its user id becomes the token the account service's
// stand-in verifier accepts; no identity is a cancelled sign-in. Answers come on the next frame.
class LocalFacebookClient : public FacebookClient {
public:
    void Authenticate(std::function<void(const std::string& token)> tokenCallback) override;
    std::string GetToken() const override { return m_sToken; }
    void SignOut() override { m_sToken.clear(); }

private:
    std::string m_sToken;
    std::shared_ptr<int> m_Life = std::make_shared<int>(0);
};

class LocalTwitterClient : public TwitterClient {
public:
    void Authenticate(std::function<void(bool)> successCallback) override;
    bool HasSession() const override { return !m_sToken.empty(); }
    std::string SessionToken() const override { return m_sToken; }
    std::string SessionSecret() const override { return m_sSecret; }
    void SignOut() override { m_sToken.clear(), m_sSecret.clear(); }

private:
    std::string m_sToken;
    std::string m_sSecret;
    std::shared_ptr<int> m_Life = std::make_shared<int>(0);
};
