/*
 * Signs a text with HMAC-SHA256 and checks a given signature by signing the text again and
 * comparing the two hexadecimal strings.
 */
#include "SignedMessage.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

std::string SignedMessage::Sign(const std::string& key, const std::string& text) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac,
         &len);
    static const char* kHEX = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        // High half first: a byte of 0xAF becomes "af".
        out += kHEX[mac[i] >> 4];
        out += kHEX[mac[i] & 15];
    }
    return out;
}

bool SignedMessage::Verify(const std::string& key, const std::string& text, const std::string& signature) {
    if (key.empty()) return false;
    std::string expected = Sign(key, text);
    // Sizes are compared first, because CRYPTO_memcmp reads the same number of bytes from both.
    return signature.size() == expected.size() && CRYPTO_memcmp(signature.data(), expected.data(), expected.size()) == 0;
}
