/*
 * Splits an option text into key=value pairs and turns single values into numbers, switches or
 * list indexes. forEachPair hands each pair to a callback, which can pass the value on to seconds,
 * flag or choice. All four return nullopt on success and an error text otherwise, so a callback
 * can return a parser's result directly and thereby stop the walk. The parsers write their output
 * only on success.
 */
#include "engine/platform/option_list.hpp"
#include "engine/platform/numbers.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace kb::options {

std::optional<std::string> forEachPair(
    std::string_view text,
    const std::function<std::optional<std::string>(std::string_view key, std::string_view value)>& take) {
    if (text.empty()) return "needs key=value pairs, not an empty text";
    std::vector<std::string_view> seen;
    std::size_t start = 0;
    for (;;) {
        // Without a further comma the pair runs to the end of the text. A trailing comma, as in
        // "a=1,", leaves an empty last pair, which is refused below.
        const std::size_t end = std::min(text.find(',', start), text.size());
        const std::string_view pair = text.substr(start, end - start);
        const std::size_t eq = pair.find('=');
        // Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c".
        if (eq == std::string_view::npos || eq == 0 || eq + 1 == pair.size())
            return "needs key=value pairs, not \"" + std::string(pair) + "\"";
        // Which of two values was meant cannot be told; a later option may override one on purpose.
        const std::string_view key = pair.substr(0, eq);
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            return "gives \"" + std::string(key) + "\" twice in one list";
        seen.push_back(key);
        // Pairs taken before an error are not undone.
        if (auto error = take(pair.substr(0, eq), pair.substr(eq + 1))) return error;
        if (end == text.size()) return std::nullopt;
        start = end + 1;
    }
}

std::optional<std::string> seconds(std::string_view key, std::string_view value, double& out, double most) {
    double v = 0;
    const auto r = kb::fromChars(value.data(), value.data() + value.size(), v);
    // The end pointer check refuses trailing text such as "5s". NaN needs isfinite, since it
    // compares false with both bounds.
    if (r.ec != std::errc() || r.ptr != value.data() + value.size() || !std::isfinite(v) || v < 0 ||
        v > most) {
        return std::string(key) + " needs seconds from 0 to " + std::to_string(static_cast<long long>(most)) +
               ", not \"" + std::string(value) + "\"";
    }
    out = v;
    return std::nullopt;
}

std::optional<std::string> flag(std::string_view key, std::string_view value, bool& out) {
    for (std::string_view on : {"1", "yes", "on", "true"})
        if (value == on) return out = true, std::nullopt;
    for (std::string_view off : {"0", "no", "off", "false"})
        if (value == off) return out = false, std::nullopt;
    return std::string(key) + " needs 1 or 0, not \"" + std::string(value) + "\"";
}

std::optional<std::string> choice(std::string_view key, std::string_view value,
                                  std::initializer_list<std::string_view> names, int& out) {
    int i = 0;
    std::string list;
    for (std::string_view n : names) {
        // The index is compared as text, so "1" picks the second name but "01" matches no index.
        if (value == n || value == std::to_string(i)) return out = i, std::nullopt;
        list += (i ? ", " : "") + std::string(n);
        ++i;
    }
    return std::string(key) + " needs one of " + list + " (or 0 to " + std::to_string(i - 1) + "), not \"" +
           std::string(value) + "\"";
}

}  // namespace kb::options
