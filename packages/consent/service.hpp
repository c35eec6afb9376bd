#pragma once
// Inside the simulated consent service: the system of one world that keeps the player's consent,
// its thread and the dialog that is its form. Touched on the main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/threaded_system.hpp"
#include "packages/consent/consent.hpp"

namespace kb::consent {

struct Form::State {
    bool used = false;
};

class Dialog;

class Service : public ThreadedSystem {
public:
    explicit Service(World& world);

    Status status = Status::Unknown;
    bool consentGiven = false;  // the answer behind an obtained status
    bool formUp = false;
    int formCount = 0;  // forms opened so far: an answer timer knows its own
    Done formDone;
    // Form requests made while a form was up: one form at a time, so each waits for it to close.
    std::vector<std::function<void()>> afterForm;

    // Puts a form on screen; `done` runs after it closes.
    void openForm(Done done);
    // The player's choice on the form on screen. False when none is up.
    bool answer(bool consent);

private:
    std::shared_ptr<Dialog> dialog_;
};

Service* service();

}  // namespace kb::consent
