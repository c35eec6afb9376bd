#pragma once
// Values of the form "key=value,key=value" (the stand-in SDKs' command-line options), with the checks
// their values share. Each error names the key and the text given.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kb::options {

// Calls `take` for each pair, in order; stops at the first error (a pair without "=", an empty key
// or value, a key given twice, or what `take` returns).
std::optional<std::string> forEachPair(
    std::string_view text,
    const std::function<std::optional<std::string>(std::string_view key, std::string_view value)>& take);

// Seconds from 0 to `most`.
std::optional<std::string> seconds(std::string_view key, std::string_view value, double& out,
                                   double most = 86400);
// 1, 0, yes, no, on, off, true, false.
std::optional<std::string> flag(std::string_view key, std::string_view value, bool& out);
// One of `names` (its index), or its index written as a number.
std::optional<std::string> choice(std::string_view key, std::string_view value,
                                  std::initializer_list<std::string_view> names, int& out);

}  // namespace kb::options
