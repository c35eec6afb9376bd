#pragma once
// A body in the physics world. Static bodies never move, kinematic ones are moved by code and push
// dynamic ones, dynamic ones are moved by the simulation. The body's shape is made of the colliders
// on its object and on children that have no body of their own.
#include <glm/glm.hpp>
#include <memory>

#include "engine/core/meta.hpp"
#include "engine/core/shown_state.hpp"
#include "engine/physics/fields.hpp"

class btRigidBody;
class btCompoundShape;

namespace kb {

class PhysicsSystem;

enum class BodyKind { Static, Kinematic, Dynamic };
const char* toString(BodyKind k);

// Scene data names the kind as text: "static", "kinematic" or "dynamic".
template <>
struct FieldTraits<BodyKind, void> {
    static constexpr bool plain = true;
    static const FieldCodec& codec();
};

class RigidBody : public Component, public Inspectable {
public:
    RigidBody();  // out of line: the Bullet members are complete only there
    ~RigidBody() override;
    static void describe(Describer<RigidBody>& d);

    // Kind, mass and gravity changes take effect at the next physics step.
    BodyKind kind() const { return kind_; }
    void setKind(BodyKind k) { kind_ = k; }
    float mass() const { return mass_.value; }
    void setMass(float kg) { mass_.value = kg > 1e-4f ? kg : 1e-4f; }
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on) { useGravity_ = on; }
    // Each physics step the velocity is multiplied by max(0, 1 - drag * step).
    float drag() const { return drag_.value; }
    void setDrag(float d) { drag_.value = d > 0 ? d : 0; }

    // Metres per second. A kinematic body reports the speed it was moved at; a static one is still.
    glm::vec3 velocity() const;
    void setVelocity(glm::vec3 v);
    // Radians per second about each world axis.
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(glm::vec3 w);

    // The Bullet body while this component is enabled (the vehicle package drives it), else null.
    btRigidBody* bullet() const { return body_.get(); }

    void onEnable() override;
    void onDisable() override;
    nlohmann::json state() const override;

private:
    friend class PhysicsSystem;
    BodyKind kind_ = BodyKind::Dynamic;
    PositiveFloat mass_{1};
    NonNegativeFloat drag_{0};
    bool useGravity_ = true;
    glm::vec3 velocity_{0}, angularVelocity_{0};  // kept while the body is out of the world

    // Owned by the physics system while registered.
    PhysicsSystem* system_ = nullptr;
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btRigidBody> body_;
    bool dirty_ = true;  // kind, mass, gravity or shape changed: rebuild before the next step
    BodyKind appliedKind_ = BodyKind::Dynamic;
    float appliedMass_ = 0;
    bool appliedGravity_ = true;
    std::uint64_t syncedVersion_ = 0;
    glm::vec3 writtenPos_{0};
    glm::quat writtenRot_{1, 0, 0, 0};
};

}  // namespace kb
