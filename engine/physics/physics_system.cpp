#include "engine/physics/physics_system.hpp"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"

namespace kb {

namespace {

// Bullet objects carry one of these in their user index, so objects added by others are left alone.
constexpr int kBodyTag = 0x6b62;      // user pointer is a RigidBody
constexpr int kColliderTag = 0x6b63;  // user pointer is a Collider (static collider or trigger ghost)

// Slow bodies stop after two seconds below these speeds (m/s and rad/s). Bullet's defaults are high
// enough to freeze a body that glides on purpose.
constexpr btScalar kSleepLinear = 0.1f;
constexpr btScalar kSleepAngular = 0.1f;

glm::vec3 worldScale(const Object& o) {
    glm::mat4 m = o.worldMatrix();
    return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
}

btTransform poseOf(const Object& o) {
    return btTransform(toBt(o.rotation()), toBt(o.position()));
}

// Where a collider's shape sits in the world: its object's pose, shifted by the scaled centre.
void colliderPose(const Collider& c, glm::vec3 scale, glm::vec3& pos, glm::quat& rot) {
    const Object& o = *c.object();
    rot = o.rotation();
    pos = o.position() + rot * (c.center() * scale);
}

bool near(glm::vec3 a, glm::vec3 b) {
    return glm::all(glm::lessThan(glm::abs(a - b), glm::vec3(1e-5f)));
}
bool near(const glm::quat& a, const glm::quat& b) {
    return std::fabs(glm::dot(a, b)) > 1 - 1e-6f;  // about 0.2 degrees
}

// The step skips the narrow phase of pairs with a trigger: updateTriggers() tests those after the step,
// and the solver has no use for them.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!a->hasContactResponse() || !b->hasContactResponse()) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Bullet's world, but a static collider's bounding box is left alone in each step: it changes only when
// moveCollider moves the collider, which updates it there. Bodies and triggers are updated as Bullet
// does, and static colliders stay awake as Bullet keeps them, so contacts and islands, and with them
// every run, come out as before.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            if (o->getUserIndex() == kColliderTag && o->isStaticObject() && o->hasContactResponse()) continue;
            if (m_forceUpdateAllAabbs || o->isActive()) updateSingleAabb(o);
        }
    }
};

}  // namespace

PhysicsSystem::PhysicsSystem(World& world) : world_(world) {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    dispatcher_->setNearCallback(nearCallback);
    ghostCallback_ = std::make_unique<btGhostPairCallback>();
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    broadphase_->getOverlappingPairCache()->setInternalGhostPairCallback(ghostCallback_.get());
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ =
        std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    dynamics_->setGravity(toBt(gravity_));
}

PhysicsSystem::~PhysicsSystem() {
    // The world drops its systems before its objects: let go of every component so none calls back.
    for (Collider* c : colliders_) {
        unplace(*c);
        c->system_ = nullptr;
    }
    for (RigidBody* b : bodies_) {
        if (b->body_->isInWorld()) dynamics_->removeRigidBody(b->body_.get());
        b->velocity_ = toGlm(b->body_->getLinearVelocity());
        b->angularVelocity_ = toGlm(b->body_->getAngularVelocity());
        b->body_.reset();
        b->compound_.reset();
        b->system_ = nullptr;
    }
    dynamics_.reset();
}

void PhysicsSystem::setGravity(glm::vec3 g) {
    gravity_ = g;
    dynamics_->setGravity(toBt(g));
    // Bullet only hands the new gravity to awake bodies.
    for (RigidBody* b : bodies_) {
        if (b->appliedKind_ == BodyKind::Dynamic && b->appliedGravity_) {
            b->body_->setGravity(toBt(g));
            b->body_->activate(true);
        }
    }
}

// ---- joining and leaving ---------------------------------------------------------------------------

void PhysicsSystem::add(RigidBody& b) {
    if (b.system_) return;
    b.system_ = this;
    b.compound_ = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b.compound_.get());
    b.body_ = std::make_unique<btRigidBody>(info);
    b.body_->setUserPointer(&b);
    b.body_->setUserIndex(kBodyTag);
    b.body_->setSleepingThresholds(kSleepLinear, kSleepAngular);
    btTransform t = poseOf(*b.object());
    b.body_->setWorldTransform(t);
    b.body_->setInterpolationWorldTransform(t);
    b.body_->setLinearVelocity(toBt(b.velocity_));
    b.body_->setAngularVelocity(toBt(b.angularVelocity_));
    b.syncedVersion_ = b.object()->transformVersion();
    b.writtenPos_ = b.object()->position();
    b.writtenRot_ = b.object()->rotation();
    b.appliedKind_ = b.kind_;
    b.dirty_ = true;
    bodies_.push_back(&b);
    structureDirty_ = true;
}

void PhysicsSystem::remove(RigidBody& b) {
    if (b.system_ != this) return;
    // Its colliders and triggers find their place again at the next step (static, or another body).
    for (Collider* c : colliders_)
        if (c->owner_ == &b) unplace(*c);
    if (b.body_->isInWorld()) dynamics_->removeRigidBody(b.body_.get());
    b.velocity_ = b.velocity();
    b.angularVelocity_ = toGlm(b.body_->getAngularVelocity());
    b.body_.reset();
    b.compound_.reset();
    b.system_ = nullptr;
    std::erase(bodies_, &b);
    structureDirty_ = true;
}

void PhysicsSystem::add(Collider& c) {
    if (c.system_) return;
    c.system_ = this;
    colliders_.push_back(&c);
    structureDirty_ = true;
}

void PhysicsSystem::remove(Collider& c) {
    if (c.system_ != this) return;
    unplace(c);
    c.system_ = nullptr;
    std::erase(colliders_, &c);
    std::erase(triggers_, &c);
    // Its overlaps disappear from the next step's set, which raises their trigger ends.
}

RigidBody* PhysicsSystem::findOwner(const Collider& c) const {
    for (const Object* o = c.object(); o; o = o->parent()) {
        for (RigidBody* b : o->getComponents<RigidBody>())
            if (b->system_ == this) return b;
    }
    return nullptr;
}

// ---- keeping Bullet in step with the objects -------------------------------------------------------

void PhysicsSystem::place(Collider& c, RigidBody* owner, glm::vec3 scale) {
    c.shape_ = c.makeShape(scale);
    c.shape_->setUserPointer(&c);
    c.owner_ = owner;
    c.builtParams_ = c.params();
    c.builtCenter_ = c.center_;
    c.builtScale_ = scale;
    c.builtTrigger_ = c.isTrigger_;
    glm::vec3 pos;
    glm::quat rot;
    colliderPose(c, scale, pos, rot);
    if (c.isTrigger_) {
        auto ghost = std::make_unique<btPairCachingGhostObject>();
        ghost->setCollisionShape(c.shape_.get());
        ghost->setCollisionFlags(ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        ghost->setWorldTransform(btTransform(toBt(rot), toBt(pos)));
        ghost->setUserPointer(&c);
        ghost->setUserIndex(kColliderTag);
        ghost->setActivationState(DISABLE_DEACTIVATION);
        dynamics_->addCollisionObject(ghost.get(), btBroadphaseProxy::SensorTrigger,
                                      btBroadphaseProxy::AllFilter);
        c.standalone_ = std::move(ghost);
    } else if (owner) {
        const Object& bo = *owner->object();
        glm::quat inv = glm::inverse(bo.rotation());
        c.builtLocalPos_ = inv * (pos - bo.position());
        c.builtLocalRot_ = inv * rot;
        owner->compound_->addChildShape(btTransform(toBt(c.builtLocalRot_), toBt(c.builtLocalPos_)),
                                        c.shape_.get());
        c.inCompound_ = true;
        owner->dirty_ = true;
    } else {
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(c.shape_.get());
        obj->setWorldTransform(btTransform(toBt(rot), toBt(pos)));
        obj->setUserPointer(&c);
        obj->setUserIndex(kColliderTag);
        dynamics_->addCollisionObject(obj.get(), btBroadphaseProxy::StaticFilter,
                                      btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        // Bullet makes the first box without the contact margin a step adds: add it now, since no step
        // updates this box again.
        dynamics_->updateSingleAabb(obj.get());
        c.standalone_ = std::move(obj);
    }
    c.placed_ = true;
}

void PhysicsSystem::unplace(Collider& c) {
    if (!c.placed_) return;
    triggersDirty_ = true;
    if (c.standalone_) {
        dynamics_->removeCollisionObject(c.standalone_.get());
        c.standalone_.reset();
    }
    if (c.inCompound_ && c.owner_ && c.owner_->compound_) {
        c.owner_->compound_->removeChildShape(c.shape_.get());
        c.owner_->dirty_ = true;
    }
    c.shape_.reset();
    c.inCompound_ = false;
    c.owner_ = nullptr;
    c.placed_ = false;
}

void PhysicsSystem::moveCollider(Collider& c) {
    glm::vec3 pos;
    glm::quat rot;
    colliderPose(c, c.builtScale_, pos, rot);
    if (c.standalone_) {
        c.standalone_->setWorldTransform(btTransform(toBt(rot), toBt(pos)));
        dynamics_->updateSingleAabb(c.standalone_.get());
        return;
    }
    if (!c.inCompound_ || !c.owner_) return;
    // A part of a body moves only when it moves relative to the body.
    const Object& bo = *c.owner_->object();
    glm::quat inv = glm::inverse(bo.rotation());
    glm::vec3 lp = inv * (pos - bo.position());
    glm::quat lr = inv * rot;
    if (near(lp, c.builtLocalPos_) && near(lr, c.builtLocalRot_)) return;
    c.builtLocalPos_ = lp;
    c.builtLocalRot_ = lr;
    btCompoundShape& compound = *c.owner_->compound_;
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        if (compound.getChildShape(i) == c.shape_.get()) {
            compound.updateChildTransform(i, btTransform(toBt(lr), toBt(lp)));
            break;
        }
    }
    if (c.owner_->body_->isInWorld()) dynamics_->updateSingleAabb(c.owner_->body_.get());
}

void PhysicsSystem::applyBody(RigidBody& b) {
    btRigidBody& rb = *b.body_;
    if (rb.isInWorld()) dynamics_->removeRigidBody(&rb);
    bool dynamic = b.kind_ == BodyKind::Dynamic;
    btScalar mass = dynamic ? b.mass() : 0;
    btVector3 inertia(0, 0, 0);
    if (dynamic) {
        if (b.compound_->getNumChildShapes() > 0)
            b.compound_->calculateLocalInertia(mass, inertia);
        else
            inertia = btVector3(1, 1, 1) * (mass / 6);  // a body without colliders turns like a 1 m cube
    }
    rb.setMassProps(mass, inertia);
    int flags = rb.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kind_ == BodyKind::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (b.kind_ == BodyKind::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(flags);
    int bodyFlags = rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
    if (!dynamic || !b.useGravity_) bodyFlags |= BT_DISABLE_WORLD_GRAVITY;
    rb.setFlags(bodyFlags);
    rb.setGravity(dynamic && b.useGravity_ ? toBt(gravity_) : btVector3(0, 0, 0));
    rb.updateInertiaTensor();
    if (!dynamic) {
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
    }
    rb.forceActivationState(b.kind_ == BodyKind::Kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    rb.setDeactivationTime(0);
    dynamics_->addRigidBody(&rb);
    b.appliedKind_ = b.kind_;
    b.appliedMass_ = b.mass();
    b.appliedGravity_ = b.useGravity_;
    b.dirty_ = false;
}

void PhysicsSystem::syncFromObjects() {
    for (RigidBody* b : bodies_) {
        if (b->kind_ != b->appliedKind_ || b->mass() != b->appliedMass_ ||
            b->useGravity_ != b->appliedGravity_)
            b->dirty_ = true;
        const Object& o = *b->object();
        std::uint64_t v = o.transformVersion();
        if (v == b->syncedVersion_) continue;
        // Moved by code: static and kinematic bodies go there, a dynamic one is teleported.
        btTransform t = poseOf(o);
        btRigidBody& rb = *b->body_;
        rb.setWorldTransform(t);
        if (b->appliedKind_ != BodyKind::Kinematic) rb.setInterpolationWorldTransform(t);
        if (b->appliedKind_ == BodyKind::Dynamic) rb.activate(true);
        if (rb.isInWorld()) dynamics_->updateSingleAabb(&rb);
        b->syncedVersion_ = v;
        b->writtenPos_ = o.position();
        b->writtenRot_ = o.rotation();
    }
    bool structure = structureDirty_;
    structureDirty_ = false;
    for (Collider* c : colliders_) {
        const Object& o = *c->object();
        std::uint64_t v = o.transformVersion();
        bool moved = v != c->syncedVersion_;
        // Most colliders never move or change: the fewest checks that prove it.
        if (!moved && !structure && c->placed_ && c->isTrigger_ == c->builtTrigger_ &&
            c->center_ == c->builtCenter_ && c->params() == c->builtParams_)
            continue;
        // A reparented object shows as moved, so it finds its new body here too.
        RigidBody* owner = structure || moved || !c->placed_ ? findOwner(*c) : c->owner_;
        glm::vec3 scale = moved || !c->placed_ ? worldScale(o) : c->builtScale_;
        bool rebuild = !c->placed_ || owner != c->owner_ || c->isTrigger_ != c->builtTrigger_ ||
                       c->params() != c->builtParams_ || c->center_ != c->builtCenter_ ||
                       !near(scale, c->builtScale_);
        if (rebuild) {
            unplace(*c);
            place(*c, owner, scale);
        } else if (moved) {
            moveCollider(*c);
        }
        c->syncedVersion_ = v;
        triggersDirty_ = triggersDirty_ || rebuild;
    }
    if (triggersDirty_) {
        // The triggers in the colliders' order, which keeps the events' order.
        triggers_.clear();
        for (Collider* c : colliders_)
            if (c->isTrigger_ && c->standalone_) triggers_.push_back(c);
        triggersDirty_ = false;
    }
    for (RigidBody* b : bodies_)
        if (b->dirty_) applyBody(*b);
}

void PhysicsSystem::writeBack(double dt) {
    for (RigidBody* b : bodies_) {
        if (b->appliedKind_ != BodyKind::Dynamic) continue;
        btRigidBody& rb = *b->body_;
        if (rb.isActive()) {
            float keep = std::max(0.0f, 1.0f - b->drag() * static_cast<float>(dt));
            if (keep < 1) rb.setLinearVelocity(rb.getLinearVelocity() * keep);
            // Rays between steps see the body where it now is.
            dynamics_->updateSingleAabb(&rb);
        }
        const btTransform& t = rb.getWorldTransform();
        glm::vec3 pos = toGlm(t.getOrigin());
        glm::quat rot = toGlm(t.getRotation());
        if (pos == b->writtenPos_ && rot == b->writtenRot_) continue;  // asleep: leave the object untouched
        Object& o = *b->object();
        o.setPosition(pos);
        o.setRotation(rot);
        b->writtenPos_ = pos;
        b->writtenRot_ = rot;
        b->syncedVersion_ = o.transformVersion();
    }
    // Triggers carried by a dynamic body follow it before their overlaps are tested.
    for (Collider* c : triggers_) {
        if (!c->standalone_ || !c->isTrigger_) continue;
        std::uint64_t v = c->object()->transformVersion();
        if (v == c->syncedVersion_) continue;
        moveCollider(*c);
        c->syncedVersion_ = v;
    }
}

// ---- the step --------------------------------------------------------------------------------------

void PhysicsSystem::fixedStep(double dt) {
    syncFromObjects();
    stepping_ = true;
    // One step of exactly dt: no sub-steps and no interpolation, so runs repeat exactly.
    dynamics_->stepSimulation(static_cast<btScalar>(dt), 0);
    stepping_ = false;
    writeBack(dt);
    updateTriggers();
}

namespace {

// The collider behind one side of a contact: a static collider or trigger, or a part of a body.
Collider* colliderOf(const btCollisionObjectWrapper* w, int childIndex) {
    const btCollisionObject* o = w->getCollisionObject();
    if (o->getUserIndex() == kColliderTag) return static_cast<Collider*>(o->getUserPointer());
    if (o->getUserIndex() != kBodyTag) return nullptr;
    // Bullet hands over either the child's own wrapper or the compound's with the child's index.
    const btCollisionShape* s = w->getCollisionShape();
    if (s && !s->isCompound() && s->getUserPointer()) return static_cast<Collider*>(s->getUserPointer());
    const btCollisionShape* top = o->getCollisionShape();
    if (!top->isCompound()) return nullptr;
    const auto* compound = static_cast<const btCompoundShape*>(top);
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
    return static_cast<Collider*>(compound->getChildShape(childIndex)->getUserPointer());
}

// Collects the colliders on the far side of a ghost that truly touch it (distance <= 0).
struct TouchCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* ghost = nullptr;
    std::vector<Collider*> hits;

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0) return 0;
        bool ghostFirst = w0->getCollisionObject() == ghost;
        if (Collider* c = ghostFirst ? colliderOf(w1, index1) : colliderOf(w0, index0)) hits.push_back(c);
        return 0;
    }
};

}  // namespace

void PhysicsSystem::updateTriggers() {
    std::vector<Pair> found;
    TouchCallback touch;
    for (Collider* c : triggers_) {
        if (!c->isTrigger_ || !c->standalone_) continue;
        auto* ghost = static_cast<btPairCachingGhostObject*>(c->standalone_.get());
        Object* self = c->object();
        touch.ghost = ghost;
        btBroadphasePairArray& candidates = ghost->getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < candidates.size(); ++i) {
            auto* a = static_cast<btCollisionObject*>(candidates[i].m_pProxy0->m_clientObject);
            auto* b = static_cast<btCollisionObject*>(candidates[i].m_pProxy1->m_clientObject);
            btCollisionObject* other = a == ghost ? b : a;
            // A trigger ignores its own object and the rest of the body that carries it.
            if (other->getUserIndex() == kBodyTag) {
                if (c->owner_ && other == c->owner_->body_.get()) continue;
            } else if (other->getUserIndex() == kColliderTag) {
                auto* oc = static_cast<Collider*>(other->getUserPointer());
                if (oc->object() == self || (c->owner_ && oc->owner_ == c->owner_)) continue;
            } else {
                continue;
            }
            touch.hits.clear();
            dynamics_->contactPairTest(ghost, other, touch);
            for (Collider* hit : touch.hits) {
                if (!hit || hit->object() == self) continue;
                RawHandle s = self->handle(), o = hit->object()->handle();
                found.push_back({s, o, std::min(s.key(), o.key()), std::max(s.key(), o.key())});
            }
        }
    }
    // Sort by object keys; a pair found twice (two triggers, or two colliders of one object) counts once,
    // keeping the first finder, which is the same in every run.
    std::stable_sort(found.begin(), found.end(), [](const Pair& x, const Pair& y) {
        return std::tie(x.lo, x.hi) < std::tie(y.lo, y.hi);
    });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const Pair& x, const Pair& y) { return x.lo == y.lo && x.hi == y.hi; }),
                found.end());

    auto objectAt = [this](RawHandle h) { return dynamic_cast<Object*>(world_.lookup(h)); };
    enum class Kind { End, Begin, Stay };  // the order they are handed out in
    struct Event {
        Kind kind;
        RawHandle a, b;
    };
    std::vector<Event> events;
    std::size_t i = 0, j = 0;
    while (i < pairs_.size() || j < found.size()) {
        bool takeOld = j == found.size() || (i < pairs_.size() && std::tie(pairs_[i].lo, pairs_[i].hi) <
                                                                      std::tie(found[j].lo, found[j].hi));
        bool takeNew = i == pairs_.size() || (j < found.size() && std::tie(found[j].lo, found[j].hi) <
                                                                      std::tie(pairs_[i].lo, pairs_[i].hi));
        if (takeOld) {
            // Gone. A destroyed object takes its pairs with it silently.
            if (objectAt(pairs_[i].trigger) && objectAt(pairs_[i].other))
                events.push_back({Kind::End, pairs_[i].trigger, pairs_[i].other});
            ++i;
        } else if (takeNew) {
            events.push_back({Kind::Begin, found[j].trigger, found[j].other});
            ++j;
        } else {
            found[j].trigger = pairs_[i].trigger;  // keep the orientation the pair began with
            found[j].other = pairs_[i].other;
            events.push_back({Kind::Stay, found[j].trigger, found[j].other});
            ++i;
            ++j;
        }
    }
    pairs_ = std::move(found);
    // Ends first, then begins, then stays, each in key order. Hooks may change the world as they like:
    // every event looks its objects up again.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& x, const Event& y) { return x.kind < y.kind; });
    for (const Event& e : events) {
        Object* a = objectAt(e.a);
        Object* b = objectAt(e.b);
        if (!a || !b) continue;
        if (e.kind == Kind::End)
            world_.dispatchTriggerEnd(a, b);
        else if (e.kind == Kind::Begin)
            world_.dispatchTriggerBegin(a, b);
        else
            world_.dispatchTriggerStay(a, b);
    }
}

// ---- queries ---------------------------------------------------------------------------------------

namespace {

// The exact slab test of a ray from `a` to `b` (world space) against a box at `t`: false when it
// misses or starts inside, else the fraction where it enters and the world normal of that face.
bool rayEntersBox(const btVector3& a, const btVector3& b, const btTransform& t, const btVector3& half,
                  btScalar& fraction, btVector3& normal) {
    const btVector3 la = t.invXform(a), d = t.invXform(b) - la;
    btScalar enter = 0, leave = 1;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (la[i] < -half[i] || la[i] > half[i]) return false;
            continue;
        }
        btScalar t0 = (-half[i] - la[i]) / d[i], t1 = (half[i] - la[i]) / d[i];
        btScalar s = -1;
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1;
        }
        if (t0 > enter) {
            enter = t0;
            axis = i;
            side = s;
        }
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    if (axis < 0) return false;
    btVector3 n(0, 0, 0);
    n[axis] = side;
    fraction = enter;
    normal = t.getBasis() * n;
    return true;
}

// What the queries skip: the one body they are told to (a wheel's own chassis, the bus behind a
// camera) and, when asked, trigger volumes, which block nothing. Notes which part of a compound shape
// was hit (Bullet calls it the "triangle").
template <class Base>
struct Skipping : Base {
    using Base::Base;
    bool ignoreTriggers = true;
    const btCollisionObject* ignore = nullptr;
    int childIndex = -1;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!Base::needsCollision(proxy)) return false;
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != ignore && !(ignoreTriggers && !o->hasContactResponse());
    }
};

struct RayCallback : Skipping<btCollisionWorld::ClosestRayResultCallback> {
    using Skipping::Skipping;

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Called only for a hit closer than the best so far; for a compound the child is the "triangle".
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        if (exactOnBox(r, child)) {
            if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
            normalInWorldSpace = true;
        }
        childIndex = child;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }

private:
    // Bullet finds a ray's hit on a convex shape by iteration, which lands centimetres off the face of a
    // box the size of a street (a wheel ray on the road). A box gets the exact slab test instead.
    bool exactOnBox(btCollisionWorld::LocalRayResult& r, int child) const {
        const btCollisionShape* shape = r.m_collisionObject->getCollisionShape();
        btTransform t = r.m_collisionObject->getWorldTransform();
        if (shape->isCompound()) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            if (child < 0 || child >= compound->getNumChildShapes()) return false;
            t = t * compound->getChildTransform(child);
            shape = compound->getChildShape(child);
        }
        if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
        const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        btScalar fraction = 1;
        btVector3 normal;
        // Starting inside the box leaves Bullet's answer.
        if (!rayEntersBox(m_rayFromWorld, m_rayToWorld, t, half, fraction, normal)) return false;
        r.m_hitFraction = fraction;
        r.m_hitNormalLocal = normal;
        return true;
    }
};

struct SweepCallback : Skipping<btCollisionWorld::ClosestConvexResultCallback> {
    using Skipping::Skipping;

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

}  // namespace

void PhysicsSystem::fillHit(RayHit& hit, const btCollisionObject* o, int childIndex, glm::vec3 point,
                            glm::vec3 normal, float distance) const {
    btCollisionObjectWrapper w(nullptr, o->getCollisionShape(), o, o->getWorldTransform(), -1, childIndex);
    Collider* c = colliderOf(&w, childIndex);
    hit = RayHit{};
    hit.point = point;
    hit.normal = glm::length(normal) > 0 ? glm::normalize(normal) : normal;
    hit.distance = distance;
    hit.collider = c;
    hit.object = c ? c->object() : nullptr;
    hit.body = o->getUserIndex() == kBodyTag ? static_cast<RigidBody*>(o->getUserPointer())
                                             : (c ? c->owner_ : nullptr);
    if (!hit.object && hit.body) hit.object = hit.body->object();
}

namespace {

// Walks the broadphase's tree along the ray and tests what it meets. A box, which is nearly all the
// city (streets, kerbs, houses, props), gets the exact slab test alone; Bullet's generic convex cast,
// which the slab test used to correct afterwards, is left for other shapes, compounds and a ray that
// starts inside a box.
struct BoxFirstRay : btBroadphaseRayCallback {
    RayCallback& result;
    btTransform fromT, toT;

    BoxFirstRay(const btVector3& from, const btVector3& to, RayCallback& r) : result(r) {
        fromT.setIdentity();
        fromT.setOrigin(from);
        toT.setIdentity();
        toT.setOrigin(to);
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] =
                dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (result.m_closestHitFraction == btScalar(0)) return false;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!result.needsCollision(o->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = o->getCollisionShape();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            btScalar fraction = 1;
            btVector3 normal;
            if (rayEntersBox(result.m_rayFromWorld, result.m_rayToWorld, o->getWorldTransform(), half,
                             fraction, normal)) {
                // The nearest so far wins; at an equal distance the later one, as before.
                if (fraction <= result.m_closestHitFraction) {
                    btCollisionWorld::LocalRayResult r(o, nullptr, normal, fraction);
                    result.childIndex = -1;
                    result.ClosestRayResultCallback::addSingleResult(r, true);
                }
                return true;
            }
            if (!startsInside(o->getWorldTransform(), half)) return true;
        }
        btCollisionWorld::rayTestSingle(fromT, toT, o, shape, o->getWorldTransform(), result);
        return true;
    }

    bool startsInside(const btTransform& t, const btVector3& half) const {
        const btVector3 la = t.invXform(result.m_rayFromWorld);
        return std::fabs(la.x()) <= half.x() && std::fabs(la.y()) <= half.y() &&
               std::fabs(la.z()) <= half.z();
    }
};

}  // namespace

bool PhysicsSystem::raycast(glm::vec3 from, glm::vec3 to, RayHit& hit, bool ignoreTriggers,
                            const RigidBody* ignore) {
    if (!stepping_) syncFromObjects();
    btVector3 a = toBt(from), b = toBt(to);
    RayCallback cb(a, b);
    cb.ignoreTriggers = ignoreTriggers;
    cb.ignore = ignore && ignore->body_ ? ignore->body_.get() : nullptr;
    BoxFirstRay walk(a, b, cb);
    broadphase_->rayTest(a, b, walk);
    if (!cb.hasHit()) return false;
    fillHit(hit, cb.m_collisionObject, cb.childIndex, toGlm(cb.m_hitPointWorld), toGlm(cb.m_hitNormalWorld),
            cb.m_closestHitFraction * glm::length(to - from));
    return true;
}

bool PhysicsSystem::sphereCast(glm::vec3 from, glm::vec3 to, float radius, RayHit& hit, bool ignoreTriggers,
                               const RigidBody* ignore) {
    if (radius <= 0) return raycast(from, to, hit, ignoreTriggers, ignore);
    if (!stepping_) syncFromObjects();
    const btVector3 a = toBt(from), b = toBt(to);
    SweepCallback cb(a, b);
    cb.ignoreTriggers = ignoreTriggers;
    cb.ignore = ignore && ignore->body_ ? ignore->body_.get() : nullptr;
    const btSphereShape ball(radius);
    btTransform start = btTransform::getIdentity(), end = btTransform::getIdentity();
    start.setOrigin(a);
    end.setOrigin(b);
    dynamics_->convexSweepTest(&ball, start, end, cb);
    if (!cb.hasHit()) return false;
    fillHit(hit, cb.m_hitCollisionObject, cb.childIndex, toGlm(cb.m_hitPointWorld),
            toGlm(cb.m_hitNormalWorld), cb.m_closestHitFraction * glm::length(to - from));
    return true;
}

}  // namespace kb
