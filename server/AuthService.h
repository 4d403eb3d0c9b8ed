#pragma once
#include "IdentityVerifier.h"
#include "Storage.h"
#include "TokenSigner.h"

#include <functional>
#include <memory>

// The account service: anonymous accounts, provider identities, linking, token refresh.
// Answers are JSON bodies with an HTTP status; errors are 4xx with {"error": "…"}.
class AuthService {
public:
    struct Reply {
        int status = 200;
        Json body;
    };
    struct Lifetimes {
        int64_t idToken = 3600;               // seconds
        int64_t refreshToken = 60 * 86400;    // seconds
        // How long the token a refresh spent is still taken once, for a client whose answer
        // was lost or could not be stored; seconds.
        int64_t refreshGrace = 300;
    };
    AuthService(Storage& storage, TokenSigner signer, std::shared_ptr<IdentityVerifier> verifier,
                std::function<int64_t()> nowMs, Lifetimes lifetimes);

    Reply Anonymous();
    Reply Provider(const std::string& body);
    Reply Link(const std::string& authorization, const std::string& body);
    Reply Refresh(const std::string& body);
    Reply Me(const std::string& authorization);

    // The account named by an "Authorization: Bearer <ID token>" header value, if valid now and
    // not revoked (one storage read per call, so a revocation holds on every server at once).
    std::optional<std::string> Authenticate(const std::string& authorization) const;
    const TokenSigner& Signer() const { return m_Signer; }

private:
    // A new session: a new refresh family (with `revokeOthers`, the account's other families end).
    Reply Issue(const std::string& uid, const std::string& family, bool revokeOthers = false);
    Reply Session(const std::string& uid, const std::string& refreshToken, int64_t generation);
    static Reply Error(int status, const std::string& message);
    // Reads {"provider", "credential"}; on failure `error` holds the reply to give.
    std::optional<std::pair<std::string, std::string>> ReadIdentity(const std::string& body, Reply& error);

    Storage& m_Storage;
    TokenSigner m_Signer;
    std::shared_ptr<IdentityVerifier> m_Verifier;
    std::function<int64_t()> m_NowMs;
    Lifetimes m_Lifetimes;
};
