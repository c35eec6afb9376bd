#pragma once
// Collision shapes on objects: boxes, spheres and upright capsules, sized in the object's own units and
// multiplied by its world scale. A collider belongs to the body on its object or the nearest parent;
// without one it is a static collider. A trigger collider blocks nothing and reports overlaps instead.
#include <array>
#include <glm/glm.hpp>
#include <memory>

#include "engine/core/meta.hpp"
#include "engine/core/shown_state.hpp"
#include "engine/physics/fields.hpp"

class btCollisionShape;
class btCollisionObject;

namespace kb {

class PhysicsSystem;
class RigidBody;

class Collider : public Component {
public:
    ~Collider() override;

    glm::vec3 center() const { return center_; }
    void setCenter(glm::vec3 c) { center_ = c; }
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool on) { isTrigger_ = on; }
    // The body this collider is part of (or, for a trigger, carried by) after the last physics step.
    RigidBody* attachedBody() const { return owner_; }

    void onEnable() override;
    void onDisable() override;

protected:
    Collider();  // out of line: the Bullet members are complete only there
    template <class T>
    static void describeCommon(Describer<T>& d) {
        d.template field<glm::vec3>("center", &Collider::center_);
        d.template field<bool>("isTrigger", &Collider::isTrigger_);
    }
    nlohmann::json commonState() const;
    // Shape parameters in the object's units; a change rebuilds the shape.
    virtual std::array<float, 3> params() const = 0;
    // The Bullet shape for the given world scale, in metres.
    virtual std::unique_ptr<btCollisionShape> makeShape(glm::vec3 scale) const = 0;

private:
    friend class PhysicsSystem;
    glm::vec3 center_{0};
    bool isTrigger_ = false;

    // Owned by the physics system while registered.
    PhysicsSystem* system_ = nullptr;
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btCollisionObject> standalone_;  // a static collider's object or a trigger's ghost
    RigidBody* owner_ = nullptr;
    bool placed_ = false;
    bool inCompound_ = false;
    std::uint64_t syncedVersion_ = 0;
    std::array<float, 3> builtParams_{};
    glm::vec3 builtCenter_{0}, builtScale_{1};
    bool builtTrigger_ = false;
    glm::vec3 builtLocalPos_{0};  // pose inside the body's compound shape
    glm::quat builtLocalRot_{1, 0, 0, 0};
};

class BoxCollider : public Collider, public Inspectable {
public:
    static void describe(Describer<BoxCollider>& d);
    glm::vec3 size() const { return size_; }
    void setSize(glm::vec3 s) { size_ = s; }
    nlohmann::json state() const override;

protected:
    std::array<float, 3> params() const override { return {size_.x, size_.y, size_.z}; }
    std::unique_ptr<btCollisionShape> makeShape(glm::vec3 scale) const override;

private:
    glm::vec3 size_{1};
};

class SphereCollider : public Collider, public Inspectable {
public:
    static void describe(Describer<SphereCollider>& d);
    float radius() const { return radius_.value; }
    void setRadius(float r) { radius_.value = r > 0 ? r : 0; }
    nlohmann::json state() const override;

protected:
    std::array<float, 3> params() const override { return {radius_.value, 0, 0}; }
    std::unique_ptr<btCollisionShape> makeShape(glm::vec3 scale) const override;

private:
    NonNegativeFloat radius_{0.5f};
};

// Along the object's Y axis; the height is end to end, caps included.
class CapsuleCollider : public Collider, public Inspectable {
public:
    static void describe(Describer<CapsuleCollider>& d);
    float radius() const { return radius_.value; }
    void setRadius(float r) { radius_.value = r > 0 ? r : 0; }
    float height() const { return height_.value; }
    void setHeight(float h) { height_.value = h > 0 ? h : 0; }
    nlohmann::json state() const override;

protected:
    std::array<float, 3> params() const override { return {radius_.value, height_.value, 0}; }
    std::unique_ptr<btCollisionShape> makeShape(glm::vec3 scale) const override;

private:
    NonNegativeFloat radius_{0.5f};
    NonNegativeFloat height_{2};
};

}  // namespace kb
