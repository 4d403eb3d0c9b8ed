#pragma once
// Records from JSON text in one pass: simdjson's on-demand parser reads the values straight
// into the fields, with no document tree in between. The rules are ReadJson's (RecordJson.h):
// only the keys present are read, unknown keys are ignored, numbers are also accepted as
// decimal strings, and a value of the wrong kind leaves its field unchanged.
#include "engine/meta/RecordJson.h"

#ifdef __EMSCRIPTEN__
// The browser build has no simdjson library: it reads through the document tree, by the same
// rules.
template <class T>
std::optional<T> RecordFromText(std::string_view text, T base = T{}) {
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    nm_json::ReadJson(j, base);
    return base;
}

template <class T>
std::vector<T> RecordListFromText(std::string_view text) {
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    std::vector<T> list;
    if (j.is_array()) nm_json::ReadJson(j, list);
    return list;
}
#else
#include <simdjson.h>

#include <charconv>
#include <cstddef>
#include <cmath>
#include <limits>
#include <utility>

namespace nm_json {

namespace od = simdjson::ondemand;

// A JSON number as the tree reader holds it: an integer that fits 64 bits, else a double.
struct TextNumber {
    enum class Kind { Signed, Unsigned, Float } kind = Kind::Signed;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
    double AsDouble() const { return kind == Kind::Signed ? static_cast<double>(i) : kind == Kind::Unsigned ? static_cast<double>(u) : d; }
};

// Reads one text into records; the first malformed token stops it and is kept in `error`.
class TextReader {
public:
    simdjson::error_code error = simdjson::SUCCESS;

    template <class T>
    bool Read(od::value v, T& out);

private:
    bool Fail(simdjson::error_code e) {
        if (error == simdjson::SUCCESS) error = e;
        return false;
    }
    bool Type(od::value& v, od::json_type& t) {
        auto e = v.type().get(t);
        return e == simdjson::SUCCESS || Fail(e);
    }
    bool Number(od::value& v, TextNumber& n) {
        od::number num;
        if (v.get_number().get(num) == simdjson::SUCCESS) {
            switch (num.get_number_type()) {
            case od::number_type::signed_integer: n.kind = TextNumber::Kind::Signed, n.i = num.get_int64(); break;
            case od::number_type::unsigned_integer: n.kind = TextNumber::Kind::Unsigned, n.u = num.get_uint64(); break;
            default: n.kind = TextNumber::Kind::Float, n.d = num.get_double(); break;
            }
            return true;
        }
        // Integers past 64 bits are doubles to the tree reader too; anything else is malformed.
        // A failed read leaves the value where it was.
        std::string_view raw = v.raw_json_token();
        while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\n' || raw.back() == '\r' || raw.back() == '\t')) raw.remove_suffix(1);
        size_t i = !raw.empty() && raw[0] == '-' ? 1 : 0;
        if (i == raw.size() || (raw[i] == '0' && raw.size() > i + 1)) return Fail(simdjson::NUMBER_ERROR);
        for (size_t k = i; k < raw.size(); ++k)
            if (raw[k] < '0' || raw[k] > '9') return Fail(simdjson::NUMBER_ERROR);
        double d = 0;
        auto [p, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), d);
        if (ec != std::errc() || p != raw.data() + raw.size() || !std::isfinite(d)) return Fail(simdjson::NUMBER_ERROR);
        n.kind = TextNumber::Kind::Float, n.d = d;
        return true;
    }
    bool String(od::value& v, std::string_view& s) {
        auto e = v.get_string().get(s);
        return e == simdjson::SUCCESS || Fail(e);
    }
    // The number as a T, or false when T cannot hold it (1e308, 18446744073709551615 into an
    // int); fractions are cut, as the tree reader does.
    template <class T>
    static bool Integer(const TextNumber& n, T& out) {
        if (n.kind == TextNumber::Kind::Signed) {
            if (!std::in_range<T>(n.i)) return false;
            out = static_cast<T>(n.i);
            return true;
        }
        if (n.kind == TextNumber::Kind::Unsigned) {
            if (!std::in_range<T>(n.u)) return false;
            out = static_cast<T>(n.u);
            return true;
        }
        return Integer(n.d, out);
    }
    template <class T>
    static bool Integer(double value, T& out) {
        double d = std::trunc(value);
        const double limit = std::ldexp(1.0, std::numeric_limits<T>::digits);
        const double low = std::is_signed_v<T> ? -limit : 0.0;
        if (!(d >= low && d < limit)) return false;
        out = static_cast<T>(d);
        return true;
    }
    // A number, or a string holding exactly a decimal number (NumberOf in RecordJson.h).
    bool NumberOf(od::value& v, od::json_type t, double& d) {
        if (t == od::json_type::number) {
            TextNumber n;
            if (!Number(v, n)) return false;
            d = n.AsDouble();
            return true;
        }
        if (t != od::json_type::string) return false;
        std::string_view s;
        if (!String(v, s) || s.empty()) return false;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
        return ec == std::errc() && p == s.data() + s.size() && std::isfinite(d);
    }
};

template <class T>
bool TextReader::Read(od::value v, T& out) {
    // The common kind first: a failed read leaves the value where it was.
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        int64_t i = 0;
        if (v.get_int64().get(i) == simdjson::SUCCESS && std::in_range<T>(i)) {
            out = static_cast<T>(i);
            return true;
        }
    } else if constexpr (std::is_same_v<T, std::string>) {
        std::string_view text;
        if (v.get_string().get(text) == simdjson::SUCCESS) {
            out.assign(text);
            return true;
        }
    }
    od::json_type t = od::json_type::null;
    if constexpr (Record<T>) t = od::json_type::object;  // get_object below tells the kind
    else if (!Type(v, t)) return false;
    if constexpr (std::is_same_v<T, Json>) {
        std::string_view raw;
        if (auto e = simdjson::to_json_string(v).get(raw)) return Fail(e);
        Json j = Json::parse(raw.begin(), raw.end(), nullptr, false);
        if (j.is_discarded()) return Fail(simdjson::TAPE_ERROR);
        out = std::move(j);
        return true;
    } else if constexpr (IsOptional<T>::value) {
        if (t == od::json_type::null) {
            bool isNull = false;
            if (auto e = v.is_null().get(isNull)) return Fail(e);
            out.reset();
            return true;
        }
        typename T::value_type inner = out.value_or(typename T::value_type{});
        if (!Read(v, inner)) return false;
        out = std::move(inner);
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (t == od::json_type::boolean) {
            bool b = false;
            if (auto e = v.get_bool().get(b)) return Fail(e);
            out = b;
            return true;
        }
        if (t == od::json_type::string) {
            std::string_view s;
            if (!String(v, s)) return false;
            if (s == "true" || s == "True") return out = true, true;
            if (s == "false" || s == "False") return out = false, true;
            double d = 0;
            auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
            if (!s.empty() && ec == std::errc() && p == s.data() + s.size()) return out = d != 0, true;
            return false;
        }
        double d = 0;
        if (!NumberOf(v, t, d)) return false;
        out = d != 0;
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        if (t == od::json_type::number) {
            TextNumber n;
            return Number(v, n) && Integer(n, out);
        }
        double d = 0;
        return NumberOf(v, t, d) && Integer(d, out);
    } else if constexpr (std::is_floating_point_v<T>) {
        double d = 0;
        if (!NumberOf(v, t, d) || !std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<T>::max())) return false;
        out = static_cast<T>(d);
        return true;
    } else if constexpr (NmEnum<T>) {
        if (t == od::json_type::string) {
            std::string_view s;
            if (!String(v, s)) return false;
            auto e = EnumMember<T>(s);
            if (e) out = *e;
            return e.has_value();
        }
        if (t != od::json_type::number) return false;
        TextNumber n;
        if (!Number(v, n)) return false;
        // Only members: a stored 99 for a five-member enumeration, or a value no int holds,
        // keeps the field as it was.
        int value = 0;
        if (!Integer(n, value) || !EnumInfoOf<T>().FindByValue(value)) return false;
        out = static_cast<T>(value);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (t == od::json_type::string) {
            std::string_view s;
            if (!String(v, s)) return false;
            out.assign(s);
            return true;
        }
        if (t != od::json_type::number) return false;
        TextNumber n;
        if (!Number(v, n)) return false;
        out = n.kind == TextNumber::Kind::Signed ? std::to_string(n.i) : n.kind == TextNumber::Kind::Unsigned ? std::to_string(n.u) : Json(n.d).dump();
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (t != od::json_type::array) return false;
        od::array a;
        if (auto e = v.get_array().get(a)) return Fail(e);
        T list;
        for (auto element : a) {
            od::value ev;
            if (auto e = element.get(ev)) return Fail(e);
            typename T::value_type item{};
            Read(ev, item);
            if (error) return false;
            list.push_back(std::move(item));
        }
        out = std::move(list);
        return true;
    } else if constexpr (IsMap<T>::value) {
        if (t != od::json_type::object) return false;
        od::object o;
        if (auto e = v.get_object().get(o)) return Fail(e);
        T map;
        for (auto field : o) {
            std::string_view name;
            od::value fv;
            if (auto e = field.unescaped_key().get(name)) return Fail(e);
            if (auto e = field.value().get(fv)) return Fail(e);
            auto key = KeyFrom<typename T::key_type>(std::string(name));
            if (!key) continue;
            typename T::mapped_type item{};
            Read(fv, item);
            if (error) return false;
            map.emplace(std::move(*key), std::move(item));
        }
        out = std::move(map);
        return true;
    } else if constexpr (Record<T>) {
        od::object o;
        if (auto e = v.get_object().get(o)) return e == simdjson::INCORRECT_TYPE ? false : Fail(e);
        // Each field's name, place in the record and reader, found once per record type, so a
        // key goes straight to its field.
        struct Field {
            std::string_view name;
            std::ptrdiff_t offset;
            void (*read)(TextReader&, od::value&, void*);
        };
        static const std::vector<Field> fields = [&] {
            std::vector<Field> list;
            out.VisitFields([&](const char* name, auto& member) {
                using M = std::remove_reference_t<decltype(member)>;
                list.push_back({name, reinterpret_cast<char*>(&member) - reinterpret_cast<char*>(&out),
                                [](TextReader& r, od::value& v, void* at) { r.Read(v, *static_cast<M*>(at)); }});
            });
            return list;
        }();
        // Keys mostly come in field order (records are written that way): look from the
        // field after the last one found.
        size_t next = 0;
        for (auto result : o) {
            od::field field;
            if (auto e = std::move(result).get(field)) return Fail(e);
            // Field names hold no quote or backslash, so a raw key equal to one is that name;
            // a key with escapes is compared unescaped.
            od::raw_json_string raw = field.key();
            const size_t count = fields.size();
            size_t found = count;
            for (size_t step = 0, c = next; step < count; ++step, ++c) {
                if (c == count) c = 0;
                if (raw.unsafe_is_equal(fields[c].name)) {
                    found = c;
                    break;
                }
            }
            if (found == count) {
                const char* k = raw.raw();
                while (*k != '"' && *k != '\\') ++k;
                if (*k == '\\') {
                    std::string_view name;
                    if (auto e = field.unescaped_key().get(name)) return Fail(e);
                    for (size_t c = 0; c < count; ++c)
                        if (fields[c].name == name) found = c;
                }
            }
            od::value fv = field.value();
            if (found == count) continue;  // not a field: ignored
            next = found + 1;
            fields[found].read(*this, fv, reinterpret_cast<char*>(&out) + fields[found].offset);
            if (error) return false;
        }
        return true;
    } else {
        static_assert(sizeof(T) == 0, "TextReader: unsupported field type");
    }
}

// One parser per thread: its buffers are kept between texts.
inline od::parser& TextParser() {
    thread_local od::parser parser;
    return parser;
}

// Reads the whole text into `out`; false when it is not valid JSON. A root of another kind
// than `out` leaves it unchanged.
template <class T>
bool ReadText(std::string_view text, T& out) {
    simdjson::padded_string padded(text);
    od::document doc;
    if (TextParser().iterate(padded).get(doc)) return false;
    od::json_type t;
    if (doc.type().get(t)) return false;
    if (t != od::json_type::object && t != od::json_type::array) {
        // A bare scalar: valid JSON, but no record or list.
        std::string_view raw;
        return doc.raw_json_token().get(raw) == simdjson::SUCCESS;
    }
    constexpr bool wantsArray = IsVector<T>::value;
    if ((t == od::json_type::array) != wantsArray) return true;
    od::value root;
    if (doc.get_value().get(root)) return false;
    TextReader reader;
    T result = out;
    reader.Read(root, result);
    if (reader.error) return false;
    // Anything after the root makes the text malformed.
    const char* rest = nullptr;
    if (doc.current_location().get(rest) == simdjson::SUCCESS) return false;
    out = std::move(result);
    return true;
}

}  // namespace nm_json

// Reads a record from JSON text; nullopt when the text is not valid JSON.
template <class T>
std::optional<T> RecordFromText(std::string_view text, T base = T{}) {
    if (!nm_json::ReadText(text, base)) return std::nullopt;
    return base;
}

// A JSON array of records, as the content tables are stored; empty on malformed text.
template <class T>
std::vector<T> RecordListFromText(std::string_view text) {
    std::vector<T> list;
    if (!nm_json::ReadText(text, list)) list.clear();
    return list;
}
#endif
