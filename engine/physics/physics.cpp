#include "engine/physics/physics.hpp"

namespace kb {

void registerPhysicsTypes() {
    // Registering again would replace type records that live components still point at.
    if (TypeRegistry::get().find("RigidBody")) return;
    registerType<RigidBody>("RigidBody").body = true;
    registerType<BoxCollider>("BoxCollider").body = true;
    registerType<SphereCollider>("SphereCollider").body = true;
    registerType<CapsuleCollider>("CapsuleCollider").body = true;
}

}  // namespace kb
