#include "core/PreferenceManager.h"

// An MD5 digest cannot be read back, so that kind is stored as plain JSON rather than lost.
std::string PreferenceManager::Encode(const std::string& json, kTYPE type) {
    if (type == kTYPE::Base64) return EncryptManager::Instance()->EncryptBase64(json);
    return json;
}

std::string PreferenceManager::Decode(const std::string& stored, kTYPE type) {
    if (type == kTYPE::Base64) return EncryptManager::Instance()->DecryptBase64(stored);
    return stored;
}
