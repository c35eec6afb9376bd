#pragma once
// The physics package in one include, and the registration of its components for scene files.
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"

namespace kb {

// Registers RigidBody, BoxCollider, SphereCollider and CapsuleCollider by those names. Safe to call again.
void registerPhysicsTypes();

}  // namespace kb
