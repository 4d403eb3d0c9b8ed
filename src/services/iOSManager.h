#pragma once
#include "core/SingletonGameObject.h"

#include <cstdint>
#include <functional>
#include <string>

class Texture;

// The bridge of the other phone platform, in this build's no-op form: requests only keep their
// callbacks, which the host's answers invoke once.
class iOSManager : public SingletonGameObject<iOSManager> {
    NM_TYPE(iOSManager)
public:
    void Initialization() override {}
    void DisposeObject() override;

    void ReqSignInWithGoogle(std::function<void(const std::string&)> callback) { m_SignInCallback = std::move(callback); }
    void ReqSignInWithGameCenter(std::function<void(const std::string&)> callback) { m_SignInCallback = std::move(callback); }
    void ResSignInWithGoogle(const std::string& token);
    void ResGameCenter(const std::string& uuid);
    void ReqSignOutWithGoogle() {}
    void ReqSignOutWithGameCenter() {}
    std::string ReqGetGameCenterUID() { return {}; }
    void RegistLocalPush(int32_t uid, const std::string& title, const std::string& content, int64_t addSec) {}
    void UnregistLocalPush(int32_t uid) {}
    void ReqShareWithFacebook(std::function<void(bool)> resultCallback, const std::string& message, const std::string& hashTag,
                              const Texture* picture) {
        m_ResultCallback = std::move(resultCallback);
    }
    // True for the callback when `error` is empty.
    void ReceiveResult(const std::string& error);
    bool IsInstalled(const std::string& packageName) { return false; }

private:
    std::function<void(const std::string&)> m_SignInCallback;
    std::function<void(bool)> m_ResultCallback;
};
