/*
 * Joins a prefix and a zero-padded number into a text code and looks up its bundle text.
 */
#include "screens/CaseFileText.h"

#include "core/TextManager.h"

#include <charconv>
#include <cstdio>

namespace CaseFileText {

std::string Digits(int number, int width) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*d", width, number);
    return text;
}

int Code(const std::string& prefix, int number, int width) {
    if (number < 0) return 0;
    std::string text = prefix + Digits(number, width);
    int code = 0;
    // The whole string must parse: "6232" with 7 in two digits gives 623207, while a stray letter
    // or a value too large for int gives 0.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), code);
    return ec == std::errc() && end == text.data() + text.size() ? code : 0;
}

const std::string& BundleText(const std::string& prefix, int number, int width) {
    return TextManager::Instance()->GetBundleText(Code(prefix, number, width));
}

}  // namespace CaseFileText
