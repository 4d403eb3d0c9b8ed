/*
 * Signs accounts in and answers with two tokens: a signed ID token and a random refresh token
 * whose hash alone goes to storage. Anonymous, Provider and Link settle on a uid and pass it to
 * Issue, which starts a new refresh family; Refresh trades a held token for a new one. Both routes
 * end in Session, which builds the reply. The clock gives milliseconds, and so do the times handed
 * to storage, while the signer and the lifetimes count in seconds.
 */
#include "AuthService.h"

#include "ServerLog.h"

namespace {
constexpr size_t kMAX_BODY = 8192;

// Writes 16 random bytes as 32 hex digits, high half first, so byte 0xA7 becomes "a7". Serves for
// both account ids and refresh family names.
std::string NewId() {
    std::string raw = TokenSigner::RandomBytes(16);
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

bool IsKnownProvider(const std::string& p) { return p == "google" || p == "facebook" || p == "twitter"; }
}  // namespace

AuthService::AuthService(Storage& storage, TokenSigner signer, std::shared_ptr<IdentityVerifier> verifier,
                         std::function<int64_t()> nowMs, Lifetimes lifetimes)
    : m_Storage(storage), m_Signer(std::move(signer)), m_Verifier(std::move(verifier)), m_NowMs(std::move(nowMs)),
      m_Lifetimes(lifetimes) {}

AuthService::Reply AuthService::Error(int status, const std::string& message) {
    return Reply{status, Json{{"error", message}}};
}

// Checks run from cheap to costly: the exact, case-sensitive prefix, then the token's own claims
// at the current second, then the storage read.
std::optional<std::string> AuthService::Authenticate(const std::string& authorization) const {
    const std::string prefix = "Bearer ";
    if (authorization.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    auto claims = m_Signer.VerifyClaims(authorization.substr(prefix.size()), m_NowMs() / 1000);
    if (!claims) return std::nullopt;
    // Storage failing refuses too: a revoked token must not pass while the database is away.
    auto generation = m_Storage.TokenGeneration(claims->uid);
    // Raising the stored generation ends the older ID tokens: with 4 stored, a token signed at 3
    // is refused and one signed at 4 passes.
    if (!generation || claims->generation < *generation) return std::nullopt;
    return claims->uid;
}

// `generation` is signed into the ID token and is what Authenticate later compares, so it must be
// the account's stored value, not a default.
AuthService::Reply AuthService::Session(const std::string& uid, const std::string& refreshToken, int64_t generation) {
    // The account's providers tell the client which sign-in this account is, e.g. after it
    // reused a remembered account.
    auto providers = m_Storage.Providers(uid);
    if (!providers) return Error(503, "storage unavailable");
    return Reply{200, Json{{"uid", uid},
                           {"idToken", m_Signer.Sign(uid, m_NowMs() / 1000, m_Lifetimes.idToken, generation)},
                           {"refreshToken", refreshToken},
                           {"expiresIn", m_Lifetimes.idToken},
                           {"providers", *providers}}};
}

// The refresh token goes to the client in clear and to storage as a hash. Its expiry is stored in
// milliseconds: the default 5184000 s is added to `now` before the multiplication by 1000.
AuthService::Reply AuthService::Issue(const std::string& uid, const std::string& family, bool revokeOthers) {
    int64_t now = m_NowMs() / 1000;
    std::string refresh = TokenSigner::Base64Url(TokenSigner::RandomBytes(32));
    auto generation = m_Storage.TokenGeneration(uid);
    // Only the hash is stored, so a copy of the database does not hand out sessions.
    if (!generation || !m_Storage.StoreRefreshToken(TokenSigner::Sha256Hex(refresh), uid, family,
                                                    (now + m_Lifetimes.refreshToken) * 1000, m_NowMs(), revokeOthers))
        return Error(503, "storage unavailable");
    return Session(uid, refresh, *generation);
}

AuthService::Reply AuthService::Anonymous() {
    std::string uid = NewId();
    if (!m_Storage.CreateAccount(uid, m_NowMs())) return Error(503, "storage unavailable");
    return Issue(uid, NewId());
}

// Returns the provider and the subject the verifier found. Size, shape and provider name are
// checked first, so the verifier is asked only about well-formed requests for the three known
// providers.
std::optional<std::pair<std::string, std::string>> AuthService::ReadIdentity(const std::string& body, Reply& error) {
    if (body.size() > kMAX_BODY) {
        error = Error(413, "body too large");
        return std::nullopt;
    }
    Json j = Json::parse(body, nullptr, false);
    if (!j.is_object() || !j.contains("provider") || !j["provider"].is_string() || !j.contains("credential") ||
        !j["credential"].is_string()) {
        error = Error(400, "expected {\"provider\", \"credential\"}");
        return std::nullopt;
    }
    std::string provider = j["provider"];
    if (!IsKnownProvider(provider)) {
        error = Error(400, "unknown provider");
        return std::nullopt;
    }
    auto subject = m_Verifier->Verify(provider, j["credential"].get<std::string>());
    if (!subject) {
        error = Error(401, "credential refused");
        return std::nullopt;
    }
    return std::make_pair(provider, *subject);
}

AuthService::Reply AuthService::Provider(const std::string& body) {
    Reply error;
    auto identity = ReadIdentity(body, error);
    if (!identity) return error;
    // The new id is only an offer to storage; the session is issued for the uid that comes back,
    // which may be an existing account's.
    auto uid = m_Storage.SignInIdentity(identity->first, identity->second, NewId(), m_NowMs());
    if (!uid) return Error(503, "storage unavailable");
    return Issue(*uid, NewId());
}

AuthService::Reply AuthService::Link(const std::string& authorization, const std::string& body) {
    // Authentication comes before the body is read, so a caller without a valid ID token does not
    // reach the identity verifier.
    auto uid = Authenticate(authorization);
    if (!uid) return Error(401, "sign in first");
    Reply error;
    auto identity = ReadIdentity(body, error);
    if (!identity) return error;
    switch (m_Storage.LinkIdentity(*uid, identity->first, identity->second)) {
        // Tokens handed out while the account was a guest's alone end with the link.
        case Storage::LinkResult::Linked: return Issue(*uid, NewId(), true);
        case Storage::LinkResult::Conflict: return Error(409, "identity belongs to another account");
        case Storage::LinkResult::Failed: break;
    }
    return Error(503, "storage unavailable");
}

AuthService::Reply AuthService::Refresh(const std::string& body) {
    if (body.size() > kMAX_BODY) return Error(413, "body too large");
    Json j = Json::parse(body, nullptr, false);
    if (!j.is_object() || !j.contains("refreshToken") || !j["refreshToken"].is_string())
        return Error(400, "expected {\"refreshToken\"}");
    const int64_t now = m_NowMs();
    // The successor is made before the storage call because that one call takes both hashes, the
    // presented token's and the new one's.
    std::string refresh = TokenSigner::Base64Url(TokenSigner::RandomBytes(32));
    // All times here are in milliseconds, so the lifetimes are multiplied: a grace of 300 s is
    // passed as 300000.
    auto use = m_Storage.RotateRefreshToken(TokenSigner::Sha256Hex(j["refreshToken"].get<std::string>()),
                                            TokenSigner::Sha256Hex(refresh), now + m_Lifetimes.refreshToken * 1000, now,
                                            m_Lifetimes.refreshGrace * 1000);
    switch (use.kind) {
        // The generation comes from the same storage answer as the uid, so no second read is
        // needed before signing.
        case Storage::RefreshUse::Kind::Valid: return Session(use.uid, refresh, use.generation);
        case Storage::RefreshUse::Kind::Reused:
            ServerLog::Warning("AuthService::Refresh", "a spent refresh token was presented; its family is revoked");
            return Error(401, "refresh token already used");
        case Storage::RefreshUse::Kind::Unknown: return Error(401, "refresh token unknown or expired");
        // A storage failure ends as 503 rather than 401, so the client can tell an outage from a
        // token that is no longer good.
        case Storage::RefreshUse::Kind::Failed: break;
    }
    return Error(503, "storage unavailable");
}

AuthService::Reply AuthService::Me(const std::string& authorization) {
    auto uid = Authenticate(authorization);
    if (!uid) return Error(401, "sign in first");
    auto providers = m_Storage.Providers(*uid);
    if (!providers) return Error(503, "storage unavailable");
    return Reply{200, Json{{"uid", *uid}, {"providers", *providers}}};
}
