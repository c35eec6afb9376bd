#pragma once
// The player's bus as the vehicle package sees it: the settings the game's scripts read and write.
// Driving itself (wheels, engine, steering input) comes with the physics of the bus.
#include "engine/core/meta.hpp"

namespace kb {

class VehicleController : public Behaviour {
public:
    static void describe(Describer<VehicleController>& d);

    float steeringSensitivity = 1;
    float engineTorque = 2000;  // newton metres at the driven wheels
    bool controllable = true;   // false while a script has taken the bus out of the player's hands
};

// The camera that follows the bus from behind.
class VehicleCamera : public Behaviour {
public:
    static void describe(Describer<VehicleCamera>& d);

    ObjectRef target;
    float distance = 8;  // metres behind the target
    float height = 3;    // metres above it
};

// Registers the vehicle package's components under their scene names; safe to call more than once.
void registerVehicleTypes();

}  // namespace kb
