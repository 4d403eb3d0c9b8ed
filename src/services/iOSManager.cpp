/*
 * Passes the host's answers to the stored callbacks, emptying the member before the call so that a
 * new request made inside the callback is kept; both sign-in kinds share one slot.
 */
#include "services/iOSManager.h"

void iOSManager::DisposeObject() {
    ZpObject::DisposeObject();
    m_SignInCallback = nullptr;
    m_ResultCallback = nullptr;
}

void iOSManager::ResSignInWithGoogle(const std::string& token) {
    if (auto cb = std::exchange(m_SignInCallback, nullptr)) cb(token);
}

void iOSManager::ResGameCenter(const std::string& uuid) {
    if (auto cb = std::exchange(m_SignInCallback, nullptr)) cb(uuid);
}

void iOSManager::ReceiveResult(const std::string& error) {
    if (auto cb = std::exchange(m_ResultCallback, nullptr)) cb(error.empty());
}
