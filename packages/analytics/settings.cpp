/*
 * Reads the text of the --analytics option into Settings and supplies the help text that describes
 * it.
 */
#include "packages/analytics/settings.hpp"

#include "engine/platform/option_list.hpp"

namespace kb::analytics {

std::optional<std::string> parseSettings(std::string_view text, Settings& base) {
    // Parsing works on a copy, so keys not named keep the values of base, and an error in any pair
    // leaves base untouched.
    Settings s = base;
    auto error = options::forEachPair(
        text, [&](std::string_view key, std::string_view value) -> std::optional<std::string> {
            // The names follow the numbers of DependencyStatus, because checkAndFixDependencies
            // casts this int to it: missing must stay number 3.
            if (key == "status")
                return options::choice(key, value,
                                       {"available", "disabled", "invalid", "missing", "permission",
                                        "updaterequired", "updating", "other"},
                                       s.status);
            if (key == "latency") return options::seconds(key, value, s.latency, 600);
            return "unknown key \"" + std::string(key) + "\" (status, latency)";
        });
    if (error) return error;
    base = s;
    return std::nullopt;
}

const char* settingsHelp() {
    return "  --analytics KEY=V,... the simulated analytics service: status=0..7 or available|disabled|\n"
           "                        invalid|missing|permission|updaterequired|updating|other (what the\n"
           "                        dependency check reports; default available), latency=S (default 0.1)\n";
}

}  // namespace kb::analytics
