#pragma once
#include <optional>
#include <string>

// Turns a provider credential into the provider's stable user id. A real verifier checks the
// credential with the provider; the stand-in below trusts it.
class IdentityVerifier {
public:
    virtual ~IdentityVerifier() = default;
    // The provider's user id, or nullopt when the credential is not accepted.
    virtual std::optional<std::string> Verify(const std::string& provider, const std::string& credential) = 0;
};

// Stand-in for the provider identities on this machine: the credential is the provider user id
// itself (printable, at most 128 bytes).
class StandInVerifier : public IdentityVerifier {
public:
    std::optional<std::string> Verify(const std::string& provider, const std::string& credential) override {
        if (credential.empty() || credential.size() > 128) return std::nullopt;
        for (unsigned char c : credential)
            if (c < 0x21 || c > 0x7e) return std::nullopt;
        return credential;
    }
};
