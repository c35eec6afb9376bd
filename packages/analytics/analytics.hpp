#pragma once
// The simulated analytics service: a dependency check and event logging. The check's answer comes
// from Settings (the --analytics option). The check completes on the service's own thread, and its
// continuation runs there, off the main thread: it must touch no game state. Events are kept on
// disk, one line each, appended and synced, so they survive the process (analytics-events.log in the
// folder given by setFolder; in memory only until one is set). Each call writes one information log line
// ("analytics: event Game_Started").
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packages/analytics/settings.hpp"

namespace kb::analytics {

// 0 available; the others name why the service cannot run.
enum class DependencyStatus : int {
    Available = 0,
    Disabled = 1,
    Invalid = 2,
    Missing = 3,
    Permission = 4,
    UpdateRequired = 5,
    Updating = 6,
    Other = 7,
};
// "available", "disabled", "invalid", "missing", "permission", "update required", "updating", "other"
std::string_view name(DependencyStatus s);

// The result of an asynchronous check; a continuation attached with then() runs once, when it
// completes (at once, on the calling thread, when it already has).
class DependencyCheck {
public:
    void then(std::function<void(DependencyStatus)> continuation);
    bool done() const;
    struct State;
    explicit DependencyCheck(std::shared_ptr<State> s) : state_(std::move(s)) {}

private:
    std::shared_ptr<State> state_;
};
DependencyCheck checkAndFixDependencies();

// The service's default app, made on first use.
class App {
public:
    const std::string& name() const { return name_; }
    explicit App(std::string name) : name_(std::move(name)) {}

private:
    std::string name_;
};
App& defaultApp();

// Records one event (from any thread).
void logEvent(std::string_view name);

// Where events are kept: <folder>/analytics-events.log. Reads nothing; later events are appended.
void setFolder(const std::string& folder);
std::string eventsFile();  // empty while no folder is set
// The events recorded so far (those on disk, or in memory without a folder), oldest first.
std::vector<std::string> recordedEvents();

}  // namespace kb::analytics
