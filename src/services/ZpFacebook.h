#pragma once
#include "core/SingletonGameObject.h"

#include <functional>
#include <memory>
#include <string>

class Texture;

// Facebook: sign-in for the account service, posting an illustration through the host's share
// dialog, and the publisher's page.
class ZpFacebook : public SingletonGameObject<ZpFacebook> {
    NM_TYPE(ZpFacebook)
public:
    NM_NESTED_ENUM(kPOST_RESULT, Success, Cancel, Error)

    void Initialization(std::string facebookId, std::string appId, std::string url);
    bool IsInitialized() const;
    std::string GetToken() const;
    bool HasToken() const { return !GetToken().empty(); }
    // Calls back with the access token, or empty when sign-in failed or was cancelled.
    void Authenticate(std::function<void(const std::string&)> tokenCallback);
    // The picture goes to the share dialog; message and hash tag are not used by it.
    void Post(const std::string& message, const std::string& hashTag, std::shared_ptr<Texture> picture,
              std::function<void(kPOST_RESULT)> successCallback);
    // The host's answer: "Success", "Cancel" or "Error".
    void OnPostResult(const std::string& _result);
    void OpenURL();
    void SignOut();
    void OnCreate() override;
    void OnDestroy() override;

    const std::string& PendingImagePath() const { return m_sTmpImagePath; }

private:
    std::string m_sFacebookID, m_sAppID, m_sFacebookPageURL;
    std::function<void(kPOST_RESULT)> m_PostCallback;
    std::string m_sTmpImagePath;
    uint64_t m_nHostSubscription = 0;
};
