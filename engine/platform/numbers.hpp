#pragma once
// Floating-point text conversion as std::from_chars / std::to_chars do it (C locale, no leading space
// or '+', the shortest text that reads back), on every build: the web build's C++ library has only the
// integer ones, so there the portable versions below stand in.
#include <charconv>
#include <concepts>

namespace kb {

std::from_chars_result fromChars(const char* first, const char* last, double& value);
std::from_chars_result fromChars(const char* first, const char* last, float& value);
template <std::integral T>
std::from_chars_result fromChars(const char* first, const char* last, T& value) {
    return std::from_chars(first, last, value);
}
// The shortest text that reads back as `value`, fixed or scientific, whichever is shorter.
std::to_chars_result toChars(char* first, char* last, double value);
std::to_chars_result toChars(char* first, char* last, float value);

namespace portable {
// The stand-ins, built everywhere so the desktop's tests hold them to the standard library's results.
std::from_chars_result fromChars(const char* first, const char* last, double& value);
std::from_chars_result fromChars(const char* first, const char* last, float& value);
std::to_chars_result toChars(char* first, char* last, double value);
std::to_chars_result toChars(char* first, char* last, float value);
}  // namespace portable

}  // namespace kb
