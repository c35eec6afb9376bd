/*
 * Holds the process-wide settings of the simulated consent service and fills them from the text of
 * the --consent option.
 */
#include "packages/consent/settings.hpp"

#include "engine/platform/option_list.hpp"

namespace kb::consent {

namespace {
// One set for the process, not one per world. settings() hands out a reference to it, so work that
// finishes later copies what it needs, as update() and loadForm() do.
Settings g_consentSettings;
}

const Settings& settings() {
    return g_consentSettings;
}
void setSettings(const Settings& s) {
    g_consentSettings = s;
}

std::optional<std::string> parseSettings(std::string_view text, Settings& base) {
    // A copy takes the changes: "error=load" alters one field and keeps the rest of base, and a
    // bad pair anywhere leaves base as it was.
    Settings s = base;
    auto error = options::forEachPair(
        text, [&](std::string_view key, std::string_view value) -> std::optional<std::string> {
            if (key == "status")
                return options::choice(key, value, {"unknown", "notrequired", "required", "obtained"},
                                       s.status);
            if (key == "error") {
                int e = 0;
                auto bad = options::choice(key, value, {"none", "update", "load", "show"}, e);
                // The scoped enum goes through the int e, so the names must keep the order of
                // Fail: load is number 2 in both. The cast after a bad value has no effect, since
                // s is then thrown away.
                s.error = static_cast<Settings::Fail>(e);
                return bad;
            }
            if (key == "latency") return options::seconds(key, value, s.latency, 600);
            if (key == "answer") {
                int a = 0;
                auto bad = options::choice(key, value, {"consent", "decline", "wait"}, a);
                s.answer = static_cast<Settings::Answer>(a);
                return bad;
            }
            if (key == "answer-after") return options::seconds(key, value, s.answerAfter, 600);
            return "unknown key \"" + std::string(key) + "\" (status, error, latency, answer, answer-after)";
        });
    if (error) return error;
    base = s;
    return std::nullopt;
}

const char* settingsHelp() {
    return "  --consent KEY=V,...   the simulated consent service: status=obtained|required|notrequired|\n"
           "                        unknown (what an update reports; default obtained), error=none|update|\n"
           "                        load|show (the step that fails), latency=S (default 0.2),\n"
           "                        answer=consent|decline|wait (the choice on a shown form; default\n"
           "                        consent with no player, else wait for a tap), answer-after=S (default "
           "1)\n";
}

}  // namespace kb::consent
