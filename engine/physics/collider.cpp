/*
 * Builds Bullet shapes from size fields and world scale, and ties each collider's registration to
 * its component's life. Enabling only registers it: the physics system calls makeShape() at its
 * next sync, before a step or a query, and again once params(), centre, trigger flag, owner or
 * scale differ from what was built. Removal takes the shape out of Bullet before freeing it.
 */
#include "engine/physics/collider.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/field_json.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"

namespace kb {

namespace {
// Degenerate sizes (a flat box for a floor) still make a valid shape.
constexpr float kMinExtent = 1e-3f;

// A box size of -2 counts as 2, and 0 becomes 0.001.
float extent(float v) {
    return std::max(std::fabs(v), kMinExtent);
}
}  // namespace

Collider::Collider() = default;

// Covers a collider destroyed while still registered; system_ is null once it has left or the
// system is gone.
Collider::~Collider() {
    if (system_) system_->remove(*this);
}

void Collider::onEnable() {
    if (World* w = world()) w->system<PhysicsSystem>().add(*this);
}

void Collider::onDisable() {
    if (system_) system_->remove(*this);
}

// "body" is null until a sync finds an owner, and for static colliders.
nlohmann::json Collider::commonState() const {
    nlohmann::json j;
    j["center"] = vecToJson(&center_.x, 3);
    j["isTrigger"] = isTrigger_;
    j["body"] = owner_ && owner_->object() ? json(owner_->object()->path()) : json(nullptr);
    return j;
}

void BoxCollider::describe(Describer<BoxCollider>& d) {
    describeCommon(d);
    d.field("size", &BoxCollider::size_);
}

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(glm::vec3 scale) const {
    glm::vec3 s = size_ * scale;
    // btBoxShape keeps its margin inside these extents and shrinks it for thin boxes.
    return std::make_unique<btBoxShape>(btVector3(extent(s.x) / 2, extent(s.y) / 2, extent(s.z) / 2));
}

nlohmann::json BoxCollider::state() const {
    nlohmann::json j = commonState();
    j["size"] = vecToJson(&size_.x, 3);
    return j;
}

void SphereCollider::describe(Describer<SphereCollider>& d) {
    describeCommon(d);
    d.field("radius", &SphereCollider::radius_);
}

// A sphere can't stretch, so the largest axis scale wins: radius 0.5 at scale (1, 2, 3) gives 1.5.
std::unique_ptr<btCollisionShape> SphereCollider::makeShape(glm::vec3 scale) const {
    glm::vec3 a = glm::abs(scale);
    float s = std::max({a.x, a.y, a.z});
    return std::make_unique<btSphereShape>(extent(radius_.value * s));
}

nlohmann::json SphereCollider::state() const {
    nlohmann::json j = commonState();
    j["radius"] = radius_.value;
    return j;
}

void CapsuleCollider::describe(Describer<CapsuleCollider>& d) {
    describeCommon(d);
    d.field("radius", &CapsuleCollider::radius_);
    d.field("height", &CapsuleCollider::height_);
}

// Radius 0.5 and height 2 at scale 1 leave 1 between the cap centres; at Y scale 0.25 that clamps
// to 0, a sphere.
std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(glm::vec3 scale) const {
    glm::vec3 a = glm::abs(scale);
    float r = extent(radius_.value * std::max(a.x, a.z));
    float h = height_.value * a.y;
    // Bullet's height is between the cap centres; ours is end to end, and never shorter than a sphere.
    return std::make_unique<btCapsuleShape>(r, std::max(h - 2 * r, 0.0f));
}

nlohmann::json CapsuleCollider::state() const {
    nlohmann::json j = commonState();
    j["radius"] = radius_.value;
    j["height"] = height_.value;
    return j;
}

}  // namespace kb
