#include "packages/vehicle/vehicle_controller.hpp"

namespace kb {

void VehicleController::describe(Describer<VehicleController>& d) {
    d.field("steeringSensitivity", &VehicleController::steeringSensitivity);
    d.field("engineTorque", &VehicleController::engineTorque);
    d.field("controllable", &VehicleController::controllable);
}

void VehicleCamera::describe(Describer<VehicleCamera>& d) {
    d.field("target", &VehicleCamera::target);
    d.field("distance", &VehicleCamera::distance);
    d.field("height", &VehicleCamera::height);
}

void registerVehicleTypes() {
    // Registering again would free the type info that live components point at.
    auto& r = TypeRegistry::get();
    if (!r.find("VehicleController")) registerType<VehicleController>("VehicleController");
    if (!r.find("VehicleCamera")) registerType<VehicleCamera>("VehicleCamera");
}

}  // namespace kb
