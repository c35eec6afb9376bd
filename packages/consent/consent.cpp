#include "packages/consent/consent.hpp"

#include "engine/platform/log.hpp"

namespace kb::consent {

// Stand-in bodies: the service is still to come.
struct Form::State {};

void update(const RequestParameters&, Done) {
    Log::info("consent: update");
}
void loadAndShowIfRequired(Done) {}
bool canRequestAds() {
    return false;
}
bool isFormAvailable() {
    return false;
}
Status status() {
    return Status::Unknown;
}
void Form::show(Done) {}
void loadForm(std::function<void(std::shared_ptr<Form>, std::optional<Error>)>) {}
bool formOnScreen() {
    return false;
}
bool answerForm(bool) {
    return false;
}

namespace {
Settings g_settings;
}
const Settings& settings() {
    return g_settings;
}
void setSettings(const Settings& s) {
    g_settings = s;
}
std::optional<std::string> parseSettings(std::string_view, Settings&) {
    return std::nullopt;
}
const char* settingsHelp() {
    return "";
}

}  // namespace kb::consent
