#pragma once
#include "core/SingletonObject.h"
#include "engine/meta/Enum.h"
#include "engine/meta/TypeName.h"

#include <string>
#include <string_view>

// Base64 and MD5 of UTF-8 text.
class EncryptManager : public SingletonObject<EncryptManager> {
    NM_PLAIN_TYPE(EncryptManager)
public:
    NM_NESTED_ENUM(kTYPE, None, Base64, MD5)

    std::string EncryptBase64(std::string_view text) const;
    // The decoded text; empty when `text` is not valid Base64.
    std::string DecryptBase64(std::string_view text) const;
    // 32 lower-case hexadecimal digits.
    std::string EncryptMD5(std::string_view text) const;
    bool IsVerifyMD5(std::string_view text, std::string_view hash) const;
};
