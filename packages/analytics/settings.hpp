#pragma once
// How the simulated analytics service answers: set from the command line (--analytics status=3)
// or by tests. Seconds are unscaled game seconds.
#include <optional>
#include <string>
#include <string_view>

namespace kb::analytics {

struct Settings {
    int status = 0;        // status=0..7 or a name (available, missing, ...): what the check reports
    double latency = 0.1;  // latency=S: from the check to its result
    bool operator==(const Settings&) const = default;
};

const Settings& settings();
void setSettings(const Settings& s);

std::optional<std::string> parseSettings(std::string_view text, Settings& base);
const char* settingsHelp();

}  // namespace kb::analytics
