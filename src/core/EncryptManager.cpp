/*
 * Encodes and decodes Base64 and makes and compares MD5 digests, keeping no state between calls.
 * Base64 has two implementations chosen at build time, a handwritten one for the web build and one
 * on OpenSSL's EVP block functions. Both must give the same results, so a change to one belongs in
 * the other too.
 */
#include "core/EncryptManager.h"

#include "engine/Md5.h"

#ifndef __EMSCRIPTEN__
#include <openssl/evp.h>
#endif

#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

#ifdef __EMSCRIPTEN__
// The web build carries no libcrypto: the same standard Base64, strict on decoding.
namespace {
constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
int B64Value(char c) {
    // strchr also finds the terminating zero of the table, so a zero character is turned away
    // first; it would otherwise count as value 64.
    const char* p = c ? std::strchr(kB64, c) : nullptr;
    return p ? static_cast<int>(p - kB64) : -1;
}
}  // namespace

std::string EncryptManager::EncryptBase64(std::string_view text) const {
    std::string out;
    for (size_t i = 0; i < text.size(); i += 3) {
        // Three bytes form one 24-bit group that is cut into four 6-bit indexes. Missing bytes
        // count as zero and show as "=": "M" becomes "TQ==".
        uint32_t v = static_cast<unsigned char>(text[i]) << 16;
        if (i + 1 < text.size()) v |= static_cast<unsigned char>(text[i + 1]) << 8;
        if (i + 2 < text.size()) v |= static_cast<unsigned char>(text[i + 2]);
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += i + 1 < text.size() ? kB64[(v >> 6) & 63] : '=';
        out += i + 2 < text.size() ? kB64[v & 63] : '=';
    }
    return out;
}

std::string EncryptManager::DecryptBase64(std::string_view text) const {
    if (text.size() % 4 != 0) return {};
    std::string out;
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        // Padding is accepted only in the last group, and a third-place "=" only together with a
        // fourth. In "TQ=A" the count is 0, so "=" goes to B64Value and the text is rejected.
        int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            int d = k >= 4 - pad ? 0 : B64Value(text[i + k]);
            if (d < 0) return {};
            v = v << 6 | static_cast<uint32_t>(d);
        }
        out += static_cast<char>(v >> 16);
        if (pad < 2) out += static_cast<char>(v >> 8);
        if (pad < 1) out += static_cast<char>(v);
    }
    return out;
}
#else
std::string EncryptManager::EncryptBase64(std::string_view text) const {
    // Four characters for each started group of three, plus one for the zero that EVP_EncodeBlock
    // appends: 4 bytes of text need 9.
    std::vector<unsigned char> out(4 * ((text.size() + 2) / 3) + 1);
    int n = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    return std::string(reinterpret_cast<char*>(out.data()), static_cast<size_t>(n));
}

std::string EncryptManager::DecryptBase64(std::string_view text) const {
    if (text.size() % 4 != 0) return {};
    std::vector<unsigned char> out(3 * (text.size() / 4) + 1);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return {};
    // EVP_DecodeBlock counts the padding as bytes; drop one per "=".
    size_t len = static_cast<size_t>(n);
    // For "TQ==" the decoder reports 3 bytes; both tests apply and leave 1, the "M".
    if (!text.empty() && text.back() == '=') --len;
    if (text.size() > 1 && text[text.size() - 2] == '=') --len;
    return std::string(reinterpret_cast<char*>(out.data()), len);
}

#endif

std::string EncryptManager::EncryptMD5(std::string_view text) const { return Md5::Of(text); }

bool EncryptManager::IsVerifyMD5(std::string_view text, std::string_view hash) const {
    std::string mine = EncryptMD5(text);
    // Equal lengths keep the index into `hash` in range. Only `hash` is lower-cased, since the
    // digest made here already is.
    if (mine.size() != hash.size()) return false;
    for (size_t i = 0; i < mine.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(hash[i])) != mine[i]) return false;
    return true;
}
