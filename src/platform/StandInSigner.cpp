#include "platform/StandInSigner.h"

#include "engine/Random.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace {
std::string Hex(const unsigned char* bytes, size_t n) {
    static const char* kHEX = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += kHEX[bytes[i] >> 4];
        out += kHEX[bytes[i] & 15];
    }
    return out;
}
}  // namespace

std::string StandInSigner::Sign(const std::string& key, const std::string& text) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac,
         &len);
    return Hex(mac, len);
}

std::string StandInSigner::NewTransactionHex() {
    auto bytes = Random::Bytes(16);
    return Hex(bytes.data(), bytes.size());
}
