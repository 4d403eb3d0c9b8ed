#pragma once
// JSON read and write for records declared with NM_RECORD, their fields and containers.
// Reading fills only the keys present, onto whatever the target already holds; numbers are
// also accepted as decimal strings. A value of the wrong kind leaves its field unchanged.
#include "engine/meta/Enum.h"
#include "engine/meta/Json.h"

#include <charconv>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace nm_json {

template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsMap : std::false_type {};
template <class K, class V, class C, class A> struct IsMap<std::map<K, V, C, A>> : std::true_type {};
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
concept Record = requires(T t) { t.VisitFields([](const char*, auto&) {}); };

inline std::optional<double> NumberOf(const Json& j) {
    if (j.is_number()) return j.get<double>();
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        double d = 0;
#ifdef __EMSCRIPTEN__
        // libc++ 13 has no floating-point from_chars; the browser's C locale is fixed.
        char* end = nullptr;
        d = std::strtod(s.c_str(), &end);
        // Only what from_chars takes: no leading space or '+', no hexadecimal.
        bool plain = !s.empty() && s[0] != '+' && !std::isspace(static_cast<unsigned char>(s[0])) &&
                     s.find_first_of("xX") == std::string::npos;
        if (plain && end == s.c_str() + s.size()) return d;
#else
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
        if (ec == std::errc() && p == s.data() + s.size() && !s.empty()) return d;
#endif
    }
    return std::nullopt;
}

template <class T>
bool ReadJson(const Json& j, T& out);

template <class K>
std::optional<K> KeyFrom(const std::string& key) {
    if constexpr (std::is_same_v<K, std::string>) {
        return key;
    } else if constexpr (std::is_integral_v<K>) {
        K v{};
        auto [p, ec] = std::from_chars(key.data(), key.data() + key.size(), v);
        if (ec == std::errc() && p == key.data() + key.size()) return v;
        return std::nullopt;
    } else if constexpr (NmEnum<K>) {
        return EnumMember<K>(key);
    }
}

template <class K>
std::string KeyTo(const K& key) {
    if constexpr (std::is_same_v<K, std::string>) return key;
    else if constexpr (std::is_integral_v<K>) return std::to_string(key);
    else if constexpr (NmEnum<K>) return EnumName(key);
}

template <class T>
bool ReadJson(const Json& j, T& out) {
    if constexpr (std::is_same_v<T, Json>) {
        out = j;
        return true;
    } else if constexpr (IsOptional<T>::value) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        typename T::value_type v = out.value_or(typename T::value_type{});
        if (!ReadJson(j, v)) return false;
        out = std::move(v);
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (j.is_boolean()) { out = j.get<bool>(); return true; }
        if (j.is_string()) {
            const auto& s = j.get_ref<const std::string&>();
            if (s == "true" || s == "True") { out = true; return true; }
            if (s == "false" || s == "False") { out = false; return true; }
        }
        if (auto n = NumberOf(j)) { out = *n != 0; return true; }
        return false;
    } else if constexpr (std::is_integral_v<T>) {
        if (j.is_number_integer() || j.is_number_unsigned()) { out = j.get<T>(); return true; }
        if (auto n = NumberOf(j)) { out = static_cast<T>(*n); return true; }
        return false;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (auto n = NumberOf(j)) { out = static_cast<T>(*n); return true; }
        return false;
    } else if constexpr (NmEnum<T>) {
        // Only members: a stored 99 for a five-member enumeration keeps the field's default.
        if (j.is_string()) {
            if (auto e = EnumMember<T>(j.get_ref<const std::string&>())) { out = *e; return true; }
            return false;
        }
        if (j.is_number_integer() && j.get<int64_t>() >= INT32_MIN && j.get<int64_t>() <= INT32_MAX &&
            EnumInfoOf<T>().FindByValue(static_cast<int>(j.get<int64_t>()))) {
            out = static_cast<T>(j.get<int64_t>());
            return true;
        }
        return false;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (j.is_string()) { out = j.get<std::string>(); return true; }
        if (j.is_number()) { out = j.dump(); return true; }
        return false;
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) return false;
        T list;
        list.reserve(j.size());
        for (const auto& e : j) {
            typename T::value_type v{};
            ReadJson(e, v);
            list.push_back(std::move(v));
        }
        out = std::move(list);
        return true;
    } else if constexpr (IsMap<T>::value) {
        if (!j.is_object()) return false;
        T map;
        for (auto it = j.begin(); it != j.end(); ++it) {
            auto key = KeyFrom<typename T::key_type>(it.key());
            if (!key) continue;
            typename T::mapped_type v{};
            ReadJson(it.value(), v);
            map.emplace(std::move(*key), std::move(v));
        }
        out = std::move(map);
        return true;
    } else if constexpr (Record<T>) {
        if (!j.is_object()) return false;
        out.VisitFields([&](const char* name, auto& field) {
            auto it = j.find(name);
            if (it != j.end()) ReadJson(*it, field);
        });
        return true;
    } else {
        static_assert(sizeof(T) == 0, "ReadJson: unsupported field type");
    }
}

template <class T>
Json WriteJson(const T& v) {
    if constexpr (std::is_same_v<T, Json>) {
        return v;
    } else if constexpr (IsOptional<T>::value) {
        return v ? WriteJson(*v) : Json(nullptr);
    } else if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
        return Json(v);
    } else if constexpr (NmEnum<T>) {
        return Json(static_cast<int>(v));
    } else if constexpr (IsVector<T>::value) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(WriteJson(e));
        return a;
    } else if constexpr (IsMap<T>::value) {
        Json o = Json::object();
        for (const auto& [k, e] : v) o[KeyTo(k)] = WriteJson(e);
        return o;
    } else if constexpr (Record<T>) {
        Json o = Json::object();
        v.VisitFields([&](const char* name, const auto& field) { o[name] = WriteJson(field); });
        return o;
    } else {
        static_assert(sizeof(T) == 0, "WriteJson: unsupported field type");
    }
}

}  // namespace nm_json

// Reads a record from JSON text; nullopt when the text is not valid JSON.
template <class T>
std::optional<T> RecordFromText(std::string_view text, T base = T{}) {
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    nm_json::ReadJson(j, base);
    return base;
}

template <class T>
std::string RecordToText(const T& record) {
    return nm_json::WriteJson(record).dump();
}

// A JSON array of records, as the content tables are stored; empty on malformed text.
template <class T>
std::vector<T> RecordListFromText(std::string_view text) {
    std::vector<T> list;
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!j.is_discarded()) nm_json::ReadJson(j, list);
    return list;
}
