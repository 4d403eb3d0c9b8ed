#pragma once
#include "core/SingletonObject.h"
#include "engine/meta/TypeName.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Texture;

// Twitter: sign-in for the account service, posting an illustration with a message and tags
// through the compose dialog, and the publisher's page.
class ZpTwitter : public SingletonObject<ZpTwitter> {
    NM_PLAIN_TYPE(ZpTwitter)
public:
    void Initialization(std::string url, std::string oauthToken, std::string oauthTokenSecret, std::string oauthConsumerKey,
                        std::string oauthConsumerSecret, std::string appID);
    void Authenticate(std::function<void(bool)> successCallback);
    bool HasSession() const;
    std::string GetSessionID() const;
    // True when the post was sent; the temporary picture is deleted either way.
    void Tweet(std::shared_ptr<Texture> picture, const std::string& message, const std::vector<std::string>& tags,
               std::function<void(bool)> successCallback);
    void OpenURL();
    void SignOut();

private:
    void Compose(const std::string& path, std::shared_ptr<Texture> picture, const std::string& text, std::function<void(bool)> done);
    std::string m_sTwitterURL, m_sOAuthToken, m_sOAuthTokenSecret, m_sOAuthConsumerKey, m_sOAuthConsumerSecret, m_sAppID;
};
