#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Member names and values of an enumeration declared with NM_ENUM / NM_NESTED_ENUM, so values
// convert to text and back (notifications, resource names and tags are matched by member name).
struct EnumInfo {
    struct Member {
        std::string name;
        int value = 0;
    };
    std::string typeName;
    std::vector<Member> members;

    // Parses the stringified member list ("A, B = 3, C"); values are integer literals.
    static EnumInfo Parse(std::string_view typeName, std::string_view memberList);
    const Member* FindByName(std::string_view name) const;
    const Member* FindByValue(int value) const;
};

#define NM_ENUM_BODY(Name, ...)                                                          \
    enum class Name : int { __VA_ARGS__ };

// An enumeration at namespace scope.
#define NM_ENUM(Name, ...)                                                               \
    NM_ENUM_BODY(Name, __VA_ARGS__)                                                      \
    inline const EnumInfo& NmEnumInfo(Name) {                                            \
        static const EnumInfo info = EnumInfo::Parse(#Name, #__VA_ARGS__);               \
        return info;                                                                     \
    }

// An enumeration nested in a class (each screen's kNOTIFY); found by argument-dependent lookup.
#define NM_NESTED_ENUM(Name, ...)                                                        \
    NM_ENUM_BODY(Name, __VA_ARGS__)                                                      \
    friend const EnumInfo& NmEnumInfo(Name) {                                            \
        static const EnumInfo info = EnumInfo::Parse(#Name, #__VA_ARGS__);               \
        return info;                                                                     \
    }

template <class E>
concept NmEnum = std::is_enum_v<E> && requires(E e) {
    { NmEnumInfo(e) } -> std::same_as<const EnumInfo&>;
};

template <NmEnum E>
const EnumInfo& EnumInfoOf() {
    return NmEnumInfo(E{});
}

// The member name, or the decimal value when the value has no named member.
template <NmEnum E>
std::string EnumName(E value) {
    const auto* m = EnumInfoOf<E>().FindByValue(static_cast<int>(value));
    return m ? m->name : std::to_string(static_cast<int>(value));
}

// Member by name (case-sensitive) or by decimal text; nullopt when neither matches.
template <NmEnum E>
std::optional<E> EnumParse(std::string_view text) {
    if (const auto* m = EnumInfoOf<E>().FindByName(text)) return static_cast<E>(m->value);
    if (text.empty()) return std::nullopt;
    size_t i = (text[0] == '-') ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        v = v * 10 + (text[i] - '0');
        if (v > 0x7fffffffLL) return std::nullopt;
    }
    return static_cast<E>(text[0] == '-' ? -v : v);
}

// As EnumParse, but only a value that is one of the members (what is read from files).
template <NmEnum E>
std::optional<E> EnumMember(std::string_view text) {
    auto e = EnumParse<E>(text);
    if (!e || !EnumInfoOf<E>().FindByValue(static_cast<int>(*e))) return std::nullopt;
    return e;
}

// A value of any enumeration, as notifications carry it: receivers match it by member name.
struct EnumValue {
    std::string typeName;
    std::string name;
    int value = 0;

    EnumValue() = default;
    EnumValue(std::string type, std::string memberName, int v) : typeName(std::move(type)), name(std::move(memberName)), value(v) {}
    template <NmEnum E>
    EnumValue(E e) : typeName(EnumInfoOf<E>().typeName), name(EnumName(e)), value(static_cast<int>(e)) {}

    template <NmEnum E>
    bool Is(E e) const { return name == EnumName(e); }
};
