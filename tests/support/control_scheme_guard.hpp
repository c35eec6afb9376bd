#pragma once
// The driver's control scheme is the player's choice for the whole run, so it outlives any one world:
// this guard starts on the buttons scheme and puts back the scheme it found when it goes.
#include "packages/vehicle/vehicle_input.hpp"

namespace kb::test {

class ControlSchemeGuard {
public:
    ControlSchemeGuard() : saved_(VehicleInput::scheme()) { VehicleInput::setScheme(0); }
    ~ControlSchemeGuard() { VehicleInput::setScheme(static_cast<int>(saved_)); }
    ControlSchemeGuard(const ControlSchemeGuard&) = delete;
    ControlSchemeGuard& operator=(const ControlSchemeGuard&) = delete;

private:
    ControlScheme saved_;
};

}  // namespace kb::test
