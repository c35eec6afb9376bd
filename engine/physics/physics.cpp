#include "engine/physics/physics.hpp"

namespace kb {

void registerPhysicsTypes() {
    // Registering again would replace type records that live components still point at.
    if (TypeRegistry::get().find("RigidBody")) return;
    registerType<RigidBody>("RigidBody");
    registerType<BoxCollider>("BoxCollider");
    registerType<SphereCollider>("SphereCollider");
    registerType<CapsuleCollider>("CapsuleCollider");
}

}  // namespace kb
