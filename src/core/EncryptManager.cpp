#include "core/EncryptManager.h"

#include "engine/Md5.h"

#include <openssl/evp.h>

#include <cctype>
#include <vector>

std::string EncryptManager::EncryptBase64(std::string_view text) const {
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
    if (!text.empty() && text.back() == '=') --len;
    if (text.size() > 1 && text[text.size() - 2] == '=') --len;
    return std::string(reinterpret_cast<char*>(out.data()), len);
}

std::string EncryptManager::EncryptMD5(std::string_view text) const { return Md5::Of(text); }

bool EncryptManager::IsVerifyMD5(std::string_view text, std::string_view hash) const {
    std::string mine = EncryptMD5(text);
    if (mine.size() != hash.size()) return false;
    for (size_t i = 0; i < mine.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(hash[i])) != mine[i]) return false;
    return true;
}
