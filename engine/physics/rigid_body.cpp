/*
 * Puts an object's body into the physics world, takes it out again and passes velocities between
 * callers and Bullet. Enabling registers it with the PhysicsSystem; disabling or destruction
 * removes it through system_. While a Bullet body exists the velocity getters answer for it,
 * otherwise they return the stored copies. The body kind also gets a text form here, used for
 * scene data and for the shown state.
 */
#include "engine/physics/rigid_body.hpp"

#include <btBulletDynamicsCommon.h>

#include "engine/core/field_json.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/bullet_math.hpp"
#include "engine/physics/physics_system.hpp"

namespace kb {

const char* toString(BodyKind k) {
    switch (k) {
        case BodyKind::Static:
            return "static";
        case BodyKind::Kinematic:
            return "kinematic";
        case BodyKind::Dynamic:
            break;
    }
    return "dynamic";
}

namespace {
struct BodyKindJson {
    static constexpr const char* kind = "body kind (\"static\", \"kinematic\" or \"dynamic\")";
    static bool accepts(const json& j) {
        if (!j.is_string()) return false;
        const auto& s = j.get_ref<const std::string&>();
        return s == "static" || s == "kinematic" || s == "dynamic";
    }
    static bool fromJson(const json& j, BodyKind& out, BindContext& ctx) {
        if (!accepts(j)) {
            ctx.error(std::string("expected a ") + kind + ", got " + j.dump());
            return false;
        }
        const auto& s = j.get_ref<const std::string&>();
        // Dynamic needs no test of its own: accepts() has already turned away every other text.
        out = s == "static" ? BodyKind::Static : (s == "kinematic" ? BodyKind::Kinematic : BodyKind::Dynamic);
        return true;
    }
    static json toJson(const BodyKind& v) { return toString(v); }
};
}  // namespace

const FieldCodec& FieldTraits<BodyKind, void>::codec() {
    return codecOf<BodyKind, BodyKindJson>();
}

RigidBody::RigidBody() = default;

// The system lists bodies by raw pointer, so one destroyed while still registered has to leave
// that list first.
RigidBody::~RigidBody() {
    if (system_) system_->remove(*this);
}

void RigidBody::describe(Describer<RigidBody>& d) {
    d.field("kind", &RigidBody::kind_);
    d.field("mass", &RigidBody::mass_);
    d.field("drag", &RigidBody::drag_);
    d.field("useGravity", &RigidBody::useGravity_);
}

void RigidBody::onEnable() {
    if (World* w = world()) w->system<PhysicsSystem>().add(*this);
}

void RigidBody::onDisable() {
    if (system_) system_->remove(*this);
}

glm::vec3 RigidBody::velocity() const {
    if (!body_) return velocity_;
    // Tests the kind last applied to the Bullet body, not kind_, which setKind() may have changed
    // since the last step.
    if (appliedKind_ == BodyKind::Static) return glm::vec3(0);
    return toGlm(body_->getLinearVelocity());
}

void RigidBody::setVelocity(glm::vec3 v) {
    // Stored for every kind, so a velocity set while there is no Bullet body is still what
    // velocity() returns.
    velocity_ = v;
    if (body_ && appliedKind_ == BodyKind::Dynamic) {
        body_->setLinearVelocity(btVector3(v.x, v.y, v.z));
        // Bullet puts resting bodies to sleep, and setting a velocity does not wake them; without
        // this a sleeping body would stay where it is.
        body_->activate(true);
    }
}

glm::vec3 RigidBody::angularVelocity() const {
    if (!body_) return angularVelocity_;
    if (appliedKind_ == BodyKind::Static) return glm::vec3(0);
    return toGlm(body_->getAngularVelocity());
}

void RigidBody::setAngularVelocity(glm::vec3 w) {
    angularVelocity_ = w;
    if (body_ && appliedKind_ == BodyKind::Dynamic) {
        body_->setAngularVelocity(btVector3(w.x, w.y, w.z));
        body_->activate(true);
    }
}

nlohmann::json RigidBody::state() const {
    glm::vec3 v = velocity();
    return {{"drag", drag()}, {"kind", toString(kind_)}, {"velocity", vecToJson(&v.x, 3)}};
}

}  // namespace kb
