#pragma once
#include <string>
#include <string_view>

// Small UTF-8 helpers for text layout and input. Malformed bytes decode as U+FFFD, one byte each.
namespace Utf8 {
// Decodes the code point at `i` and moves `i` past it.
char32_t Next(std::string_view s, size_t& i);
void Append(std::string& out, char32_t cp);
// Removes the last code point; false when `s` is empty.
bool PopBack(std::string& s);
size_t Length(std::string_view s);
// The first `count` code points.
std::string Prefix(std::string_view s, size_t count);
}  // namespace Utf8
