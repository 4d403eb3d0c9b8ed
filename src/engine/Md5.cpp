/*
 * Computes MD5 through OpenSSL's EVP calls, with one context that the constructor starts, Update
 * feeds and HexDigest finishes.
 */
#include "engine/Md5.h"

#include <openssl/evp.h>

struct Md5::State {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(ctx); }
};

Md5::Md5() : m_State(std::make_unique<State>()) { EVP_DigestInit_ex(m_State->ctx, EVP_md5(), nullptr); }
Md5::~Md5() = default;

void Md5::Update(const void* data, size_t size) { EVP_DigestUpdate(m_State->ctx, data, size); }

std::string Md5::HexDigest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(m_State->ctx, digest, &len);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        // High four bits first, so byte 0x3a gives "3a" and the 16-byte digest gives 32 digits.
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}
