#pragma once
#include "core/EncryptManager.h"
#include "core/SingletonObject.h"
#include "engine/Preferences.h"
#include "engine/meta/RecordText.h"

#include <string>

// Local records in the device's key-value store, as JSON under the record's type name.
class PreferenceManager : public SingletonObject<PreferenceManager> {
    NM_PLAIN_TYPE(PreferenceManager)
public:
    using kTYPE = EncryptManager::kTYPE;

    template <class T>
    void Save(const T& t, kTYPE type = kTYPE::None) {
        Preferences::SetString(T::StaticTypeName(), Encode(RecordToText(t), type));
    }
    // The stored record over a fresh T, or a fresh T when the key is absent, empty or damaged.
    template <class T>
    T Load(kTYPE type = kTYPE::None) {
        std::string text = Decode(Preferences::GetString(T::StaticTypeName()), type);
        if (text.empty()) return T{};
        auto record = RecordFromText<T>(text);
        return record ? *record : T{};
    }
    template <class T>
    bool HasKey() const { return Preferences::HasKey(T::StaticTypeName()); }

    template <NmEnum E>
    void SaveString(E key, std::string_view value) { Preferences::SetString(EnumName(key), value); }
    template <NmEnum E>
    std::string LoadString(E key, std::string_view defaultValue = {}) { return Preferences::GetString(EnumName(key), defaultValue); }
    template <NmEnum E>
    void SaveInt(E key, int value) { Preferences::SetInt(EnumName(key), value); }
    template <NmEnum E>
    int LoadInt(E key, int defaultValue = 0) { return Preferences::GetInt(EnumName(key), defaultValue); }
    template <NmEnum E>
    bool HasKey(E key) const { return Preferences::HasKey(EnumName(key)); }

private:
    static std::string Encode(const std::string& json, kTYPE type);
    static std::string Decode(const std::string& stored, kTYPE type);
};
