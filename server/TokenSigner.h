#pragma once
#include <cstdint>
#include <optional>
#include <string>

// Signs and checks ID tokens: "header.payload.signature", base64url, HMAC-SHA256 over the first
// two parts (the common JWT HS256 form). The payload names the account ("sub"), the expiry and
// the account's token generation ("gen", absent = 0), which an operator raises to revoke early.
class TokenSigner {
public:
    // Reads the secret from `path`, or makes a new random one there (owner read/write only).
    static std::optional<TokenSigner> FromSecretFile(const std::string& path, std::string& error);
    explicit TokenSigner(std::string secret) : m_Secret(std::move(secret)) {}

    struct Claims {
        std::string uid;
        int64_t generation = 0;
    };
    // `now` and `lifetime` in seconds.
    std::string Sign(const std::string& uid, int64_t now, int64_t lifetime, int64_t generation = 0) const;
    // The claims of a well-signed, unexpired token; nullopt otherwise.
    std::optional<Claims> VerifyClaims(const std::string& token, int64_t now) const;
    // The account of a well-signed, unexpired token, whatever its generation.
    std::optional<std::string> Verify(const std::string& token, int64_t now) const;

    static std::string Base64Url(const std::string& bytes);
    static std::optional<std::string> FromBase64Url(const std::string& text);
    static std::string RandomBytes(size_t n);
    static std::string Sha256Hex(const std::string& bytes);

private:
    std::string Mac(const std::string& data) const;
    std::string m_Secret;
};
