#pragma once
#include <string>

// Text codes the case file builds from numbers ("6232" + scene number in two digits).
namespace CaseFileText {
// `number` with at least `width` digits.
std::string Digits(int number, int width);
// The code `prefix` followed by `number` in at least `width` digits; 0 (no text) when the
// result is not a code, so a bad table value shows an empty text.
int Code(const std::string& prefix, int number, int width);
// The bundle text of that code.
const std::string& BundleText(const std::string& prefix, int number, int width);
}  // namespace CaseFileText
