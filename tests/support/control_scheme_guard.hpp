#pragma once
// The driver's control scheme and steering sensitivity are the player's choice for the whole run, so
// they outlive any one world: this guard starts on the buttons scheme at sensitivity 1 and puts back what
// it found when it goes.
#include "packages/vehicle/vehicle_input.hpp"

namespace kb::test {

class ControlSchemeGuard {
public:
    ControlSchemeGuard()
        : saved_(VehicleInput::scheme()), sensitivity_(VehicleController::steeringSensitivity()) {
        VehicleInput::setScheme(0);
        VehicleController::setSteeringSensitivity(1);
    }
    ~ControlSchemeGuard() {
        VehicleInput::setScheme(static_cast<int>(saved_));
        VehicleController::setSteeringSensitivity(sensitivity_);
    }
    ControlSchemeGuard(const ControlSchemeGuard&) = delete;
    ControlSchemeGuard& operator=(const ControlSchemeGuard&) = delete;

private:
    ControlScheme saved_;
    float sensitivity_;
};

}  // namespace kb::test
