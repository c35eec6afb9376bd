#pragma once
// The simulated consent service: consent information updates and consent forms. What it answers
// (status, errors, the player's choice where no window is open) comes from Settings (the --consent
// option), never at random. It works on a thread of its own; completions reach the game through the
// world's main-thread queue, between frames. In a window the form is a dialog with its choices.
// Each call and each completion writes one information log line ("consent: update").
//
// Calls act on the service of the current world (World::current()).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "packages/consent/settings.hpp"

namespace kb::consent {

struct Error {
    int code = 0;
    std::string message;
};
inline constexpr int kUpdateFailed = 1;
inline constexpr int kFormUnavailable = 2;
inline constexpr int kFormLoadFailed = 3;
inline constexpr int kFormShowFailed = 4;
inline constexpr int kFormAlreadyUsed = 5;

using Done = std::function<void(std::optional<Error> error)>;

enum class Geography : int { Disabled = 0, EEA = 1, NotEEA = 2 };
struct DebugSettings {
    Geography geography = Geography::Disabled;
    std::vector<std::string> testDeviceHashedIds;
};
struct RequestParameters {
    bool tagForUnderAgeOfConsent = false;
    std::optional<DebugSettings> debug;
};

// The numbers are the service's own.
enum class Status : int { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };

// Asks for the player's consent information; `done` runs once.
void update(const RequestParameters& params, Done done);
// Loads and shows the form when consent is required; `done` runs once, also when no form was needed.
void loadAndShowIfRequired(Done done);
// Whether ads may be requested: consent was given, or it is not required.
bool canRequestAds();
bool isFormAvailable();
Status status();

// A loaded form; it shows once.
class Form {
public:
    // `done` runs once, after the form closes.
    void show(Done done);
    struct State;
    explicit Form(std::shared_ptr<State> s) : state_(std::move(s)) {}

private:
    std::shared_ptr<State> state_;
};
void loadForm(std::function<void(std::shared_ptr<Form> form, std::optional<Error> error)> done);

// ---- for tests and the drawing ----
// Whether a form is on screen, and answering it as the player does (true: consent).
bool formOnScreen();
bool answerForm(bool consent);

}  // namespace kb::consent
