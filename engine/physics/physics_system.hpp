#pragma once
// The physics world of a kb::World: keeps Bullet in step with the objects' bodies and colliders, runs
// one fixed step at a time, applies drag and raises trigger begin / stay / end on the objects.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/world.hpp"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btGhostPairCallback;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btCollisionObject;
class btTransform;

namespace kb {

class RigidBody;
class Collider;

struct RayHit {
    glm::vec3 point{0};
    glm::vec3 normal{0};
    float distance = 0;
    Object* object = nullptr;  // the object that carries the hit collider
    Collider* collider = nullptr;
    RigidBody* body = nullptr;  // the body that collider belongs to, null for a static collider
};

class PhysicsSystem : public System {
public:
    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;

    SystemPhase phase() const override { return SystemPhase::Physics; }
    void fixedStep(double dt) override;

    // The closest collider on the segment. Triggers are skipped unless asked for, and so is `ignore`
    // (a wheel's own chassis). Sees objects moved by code since the last step.
    bool raycast(glm::vec3 from, glm::vec3 to, RayHit& hit, bool ignoreTriggers = true,
                 const RigidBody* ignore = nullptr);
    // The first collider a ball of `radius` meets on its way from `from` to `to`, with the same
    // skipping as raycast; `distance` is how far the ball's centre got (a follow camera keeps its lens
    // that far out of a wall). A ball that starts touching a collider may miss it.
    bool sphereCast(glm::vec3 from, glm::vec3 to, float radius, RayHit& hit, bool ignoreTriggers = true,
                    const RigidBody* ignore = nullptr);

    glm::vec3 gravity() const { return gravity_; }
    void setGravity(glm::vec3 g);

    // For the vehicle package: actions and raycasters live in the same Bullet world.
    btDiscreteDynamicsWorld* bullet() { return dynamics_.get(); }

private:
    friend class RigidBody;
    friend class Collider;

    void add(RigidBody& b);
    void remove(RigidBody& b);
    void add(Collider& c);
    void remove(Collider& c);

    void syncFromObjects();
    void applyBody(RigidBody& b);
    void place(Collider& c, RigidBody* owner, glm::vec3 scale);
    void unplace(Collider& c);
    void moveCollider(Collider& c);
    void writeBack(double dt);
    void updateTriggers();
    RigidBody* findOwner(const Collider& c) const;
    void fillHit(RayHit& hit, const btCollisionObject* o, int childIndex, glm::vec3 point, glm::vec3 normal,
                 float distance) const;

    struct Pair {
        RawHandle trigger, other;  // objects; `trigger` carries the trigger that found the pair
        std::uint64_t lo, hi;      // object keys in order, so a pair of two triggers counts once
    };

    World& world_;
    glm::vec3 gravity_{0, -9.81f, 0};
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btGhostPairCallback> ghostCallback_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;

    std::vector<RigidBody*> bodies_;  // in the order they joined, which keeps runs reproducible
    std::vector<Collider*> colliders_;
    std::vector<Collider*> triggers_;  // the placed triggers among them, in the same order
    bool triggersDirty_ = true;        // a collider was placed again: list the triggers anew
    bool structureDirty_ = true;  // a body or collider joined or left: colliders look for their body again
    bool stepping_ = false;
    std::vector<Pair> pairs_;  // overlaps after the last step, sorted by (lo, hi)
};

}  // namespace kb
