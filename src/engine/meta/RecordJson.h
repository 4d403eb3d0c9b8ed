/*
 * Converts records to and from JSON by choosing a branch for each field type at compile time and
 * recursing through containers and nested records. Reading goes through NumberOf and IntegerOf,
 * which refuse what the target cannot hold, and reports success as a bool. Containers and records
 * ignore that result for their parts, so one bad value does not spoil the rest.
 */
#pragma once
// JSON read and write for records declared with NM_RECORD, their fields and containers.
// Reading fills only the keys present, onto whatever the target already holds; numbers are
// also accepted as decimal strings. A value of the wrong kind leaves its field unchanged.
// RecordText.h reads records from JSON text by the same rules.
#include "engine/meta/Enum.h"
#include "engine/meta/Json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>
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

// A type counts as a record when its VisitFields accepts a visitor taking a name and a field.
template <class T>
concept Record = requires(T t) { t.VisitFields([](const char*, auto&) {}); };

// A finite number, from a number or its decimal text ("nan" and "inf" are no numbers here).
inline std::optional<double> NumberOf(const Json& j) {
    double d = 0;
    if (j.is_number()) {
        d = j.get<double>();
    } else if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
#ifdef __EMSCRIPTEN__
        // libc++ 13 has no floating-point from_chars; the browser's C locale is fixed. Only what
        // from_chars takes: no leading space or '+', no hexadecimal.
        char* end = nullptr;
        d = std::strtod(s.c_str(), &end);
        bool plain = !s.empty() && s[0] != '+' && !std::isspace(static_cast<unsigned char>(s[0])) &&
                     s.find_first_of("xX") == std::string::npos;
        // The whole text must be used, so "12px" is refused and not read as 12.
        if (!plain || end != s.c_str() + s.size()) return std::nullopt;
#else
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
        if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
#endif
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

// The number as an integer of type T (a fraction truncated); nullopt when T cannot hold it, so
// 1e308, NaN or 18446744073709551615 into an int leave the field alone.
template <class T>
std::optional<T> IntegerOf(const Json& j) {
    // Comes before the signed test because is_number_integer is also true for unsigned values.
    // Both branches stay in 64-bit integers, since a double would round values above 2^53.
    if (j.is_number_unsigned()) {
        auto u = j.get<std::uint64_t>();
        // in_range compares by true value whatever the signedness, so 300 does not fit an 8-bit
        // type and -1 below does not fit an unsigned one.
        return std::in_range<T>(u) ? std::optional<T>(static_cast<T>(u)) : std::nullopt;
    }
    if (j.is_number_integer()) {
        auto i = j.get<std::int64_t>();
        return std::in_range<T>(i) ? std::optional<T>(static_cast<T>(i)) : std::nullopt;
    }
    auto n = NumberOf(j);
    if (!n) return std::nullopt;
    double d = std::trunc(*n);
    // The limit is one past the maximum, 2147483648 for a 32-bit int. As a power of two it is
    // exact in a double, which the maximum of a 64-bit type is not, so the test below uses < and
    // not <=.
    const double limit = std::ldexp(1.0, std::numeric_limits<T>::digits);
    const double low = std::is_signed_v<T> ? -limit : 0.0;
    if (!(d >= low && d < limit)) return std::nullopt;
    return static_cast<T>(d);
}

template <class T>
bool ReadJson(const Json& j, T& out);

// JSON object keys are text, so other key types are parsed from it. The whole key must match: "12"
// gives 12, "12a" gives nullopt.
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

// Enumeration keys are written by name, unlike enumeration values, which WriteJson stores as
// numbers. KeyFrom accepts both forms.
template <class K>
std::string KeyTo(const K& key) {
    if constexpr (std::is_same_v<K, std::string>) return key;
    else if constexpr (std::is_integral_v<K>) return std::to_string(key);
    else if constexpr (NmEnum<K>) return EnumName(key);
}

// Returns false when `out` was left as it was. The order of branches matters: bool is also an
// integral type, so it has to be handled before the integers.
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
        // Starts from a copy of the held value, so a partial record keeps its other fields and a
        // failed read leaves `out` untouched.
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
        // A number or its text also works as a flag: 0 and "0" are false, 2 is true.
        if (auto n = NumberOf(j)) { out = *n != 0; return true; }
        return false;
    } else if constexpr (std::is_integral_v<T>) {
        if (auto n = IntegerOf<T>(j)) { out = *n; return true; }
        return false;
    } else if constexpr (std::is_floating_point_v<T>) {
        auto n = NumberOf(j);
        // Checked before narrowing, because converting 1e300 to float would be out of range.
        if (!n || std::abs(*n) > static_cast<double>(std::numeric_limits<T>::max())) return false;
        out = static_cast<T>(*n);
        return true;
    } else if constexpr (NmEnum<T>) {
        // Only members: a stored 99 for a five-member enumeration keeps the field's default.
        if (j.is_string()) {
            if (auto e = EnumMember<T>(j.get_ref<const std::string&>())) { out = *e; return true; }
            return false;
        }
        if (!j.is_number()) return false;
        if (auto n = IntegerOf<int>(j); n && EnumInfoOf<T>().FindByValue(*n)) {
            out = static_cast<T>(*n);
            return true;
        }
        return false;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (j.is_string()) { out = j.get<std::string>(); return true; }
        // A number meant for a text field is kept as its JSON text, so 5 becomes "5".
        if (j.is_number()) { out = j.dump(); return true; }
        return false;
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) return false;
        T list;
        list.reserve(j.size());
        for (const auto& e : j) {
            typename T::value_type v{};
            // The result is ignored on purpose of position: an unreadable element stays at its
            // default, so [1, "x", 3] read as integers gives 1, 0, 3 and later indices do not
            // shift.
            ReadJson(e, v);
            list.push_back(std::move(v));
        }
        // The list replaces the old one as a whole; elements are not merged with those already
        // held.
        out = std::move(list);
        return true;
    } else if constexpr (IsMap<T>::value) {
        if (!j.is_object()) return false;
        T map;
        for (auto it = j.begin(); it != j.end(); ++it) {
            auto key = KeyFrom<typename T::key_type>(it.key());
            // An entry whose key does not parse is dropped, while one with an unreadable value is
            // kept with a default value.
            if (!key) continue;
            typename T::mapped_type v{};
            ReadJson(it.value(), v);
            // emplace keeps the first entry when two keys parse alike, as "1" and "01" do for
            // integers.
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
        // The condition depends on T, so it fails only when this branch is instantiated for an
        // unsupported type.
        static_assert(sizeof(T) == 0, "ReadJson: unsupported field type");
    }
}

// The counterpart of ReadJson. It writes every field, including those that hold their defaults.
template <class T>
Json WriteJson(const T& v) {
    if constexpr (std::is_same_v<T, Json>) {
        return v;
    } else if constexpr (IsOptional<T>::value) {
        // An empty optional becomes null, which ReadJson turns back into an empty one.
        return v ? WriteJson(*v) : Json(nullptr);
    } else if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
        return Json(v);
    } else if constexpr (NmEnum<T>) {
        return Json(static_cast<int>(v));
    } else if constexpr (IsVector<T>::value) {
        // Starting from an explicit array makes an empty list [] and not null, which ReadJson
        // would refuse; the objects below do the same with {}.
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

// Gives compact text on one line. dump throws when a string is not valid UTF-8.
template <class T>
std::string RecordToText(const T& record) {
    return nm_json::WriteJson(record).dump();
}
