#pragma once
#include <string>

// HMAC-SHA256 in lower-case hexadecimal: how store receipts and reward callbacks are signed
// with a key the server is given (never one of its own making).
class SignedMessage {
public:
    static std::string Sign(const std::string& key, const std::string& text);
    // Constant-time comparison; false for an empty key.
    static bool Verify(const std::string& key, const std::string& text, const std::string& signature);
};
