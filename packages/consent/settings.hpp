#pragma once
// How the simulated consent service answers: set from the command line (--consent status=required)
// or by tests. Seconds are unscaled game seconds.
#include <optional>
#include <string>
#include <string_view>

namespace kb::consent {

struct Settings {
    // status=obtained|required|notrequired|unknown (or 3, 2, 1, 0): the status an update reports.
    int status = 3;
    // error=none|update|load|show: which step fails (the update; loading a form; showing one).
    enum class Fail { None, Update, Load, Show };
    Fail error = Fail::None;
    double latency = 0.2;  // latency=S: from each call to its completion
    // answer=consent|decline|wait: what the player picks on a shown form; wait leaves it to a tap (the
    // kerbside window run with a player sets wait).
    enum class Answer { Consent, Decline, Wait };
    Answer answer = Answer::Consent;
    double answerAfter = 1;  // answer-after=S: how long the form stays up before that answer
    bool operator==(const Settings&) const = default;
};

const Settings& settings();
void setSettings(const Settings& s);

std::optional<std::string> parseSettings(std::string_view text, Settings& base);
const char* settingsHelp();

}  // namespace kb::consent
