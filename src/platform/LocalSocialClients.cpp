/*
 * Turns a locally configured identity into a provider session. With a token already held,
 * Authenticate answers inside the call; otherwise PlatformPump runs the question to LocalIdentity
 * on the next frame. Both deferred steps hold m_Life weakly, so once the client is destroyed they
 * neither touch it nor call back.
 */
#include "platform/LocalSocialClients.h"

#include "platform/LocalIdentity.h"
#include "platform/PlatformPump.h"

#include <memory>

void LocalFacebookClient::Authenticate(std::function<void(const std::string& token)> tokenCallback) {
    if (!m_sToken.empty()) {
        if (tokenCallback) tokenCallback(m_sToken);
        return;
    }
    PlatformPump::Post([this, life = std::weak_ptr<int>(m_Life), tokenCallback = std::move(tokenCallback)] {
        if (life.expired()) return;
        LocalIdentity::Ask("facebook", [this, life, tokenCallback](std::optional<std::string> id) {
            if (life.expired()) return;
            // Without an id the token becomes empty, so the next Authenticate asks again instead
            // of answering from the held token.
            m_sToken = id.value_or("");
            if (tokenCallback) tokenCallback(m_sToken);
        });
    });
}

void LocalTwitterClient::Authenticate(std::function<void(bool)> successCallback) {
    if (HasSession()) {
        if (successCallback) successCallback(true);
        return;
    }
    PlatformPump::Post([this, life = std::weak_ptr<int>(m_Life), successCallback = std::move(successCallback)] {
        if (life.expired()) return;
        LocalIdentity::Ask("twitter", [this, life, successCallback](std::optional<std::string> id) {
            if (life.expired()) return;
            m_sToken = id.value_or("");
            m_sSecret = id ? "local-session" : "";
            if (successCallback) successCallback(id.has_value());
        });
    });
}
