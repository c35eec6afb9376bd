#include "packages/analytics/analytics.hpp"

#include "engine/platform/log.hpp"

namespace kb::analytics {

// Stand-in bodies: the service is still to come.
struct DependencyCheck::State {};

std::string_view name(DependencyStatus s) {
    static constexpr std::string_view names[] = {"available",  "disabled",        "invalid",  "missing",
                                                 "permission", "update required", "updating", "other"};
    const int i = static_cast<int>(s);
    return i >= 0 && i < 8 ? names[i] : "other";
}
void DependencyCheck::then(std::function<void(DependencyStatus)>) {}
bool DependencyCheck::done() const {
    return false;
}
DependencyCheck checkAndFixDependencies() {
    return DependencyCheck(std::make_shared<DependencyCheck::State>());
}
App& defaultApp() {
    static App app("[DEFAULT]");
    return app;
}
void logEvent(std::string_view name) {
    Log::info("analytics: event " + std::string(name));
}
void setFolder(const std::string&) {}
std::string eventsFile() {
    return {};
}
std::vector<std::string> recordedEvents() {
    return {};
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

}  // namespace kb::analytics
