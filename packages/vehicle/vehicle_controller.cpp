#include "packages/vehicle/vehicle_controller.hpp"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/field_json.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/bullet_math.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/log.hpp"
#include "packages/vehicle/vehicle_input.hpp"

namespace kb {

namespace {

constexpr float kStandstill = 1.0f / 3.6f;  // m/s: below this the bus counts as standing
constexpr float kSteerSeconds = 0.25f;      // the power steering: from straight ahead to full lock at most

// The wheel rays see what the physics system's rays see: no trigger volumes (a stop's bay, the boarding
// volume under the door) and never the bus itself.
class WheelRays : public btVehicleRaycaster {
public:
    WheelRays(PhysicsSystem& physics, const RigidBody* self) : physics_(physics), self_(self) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        RayHit hit;
        const glm::vec3 a = toGlm(from), b = toGlm(to);
        if (!physics_.raycast(a, b, hit, true, self_)) return nullptr;
        const float length = glm::length(b - a);
        result.m_hitPointInWorld = toBt(hit.point);
        result.m_hitNormalInWorld = toBt(hit.normal);
        result.m_distFraction = length > 0 ? hit.distance / length : 0;
        // Bullet only needs to know there is ground; it treats every ground as fixed.
        if (hit.collider) return hit.collider;
        return hit.object ? static_cast<void*>(hit.object) : static_cast<void*>(&physics_);
    }

private:
    PhysicsSystem& physics_;
    const RigidBody* self_;
};

// The vehicle is updated by the vehicle system before each step; as an action in the world it only
// notes where the step left the chassis, so the next step can tell whether code moved it since.
struct BusVehicle : btRaycastVehicle {
    using btRaycastVehicle::btRaycastVehicle;
    btTransform after;
    void updateAction(btCollisionWorld*, btScalar) override { after = getRigidBody()->getWorldTransform(); }
};

bool sameTransform(const btTransform& a, const btTransform& b) {
    if ((a.getOrigin() - b.getOrigin()).length2() > 1e-10f) return false;
    for (int i = 0; i < 3; ++i)
        if ((a.getBasis()[i] - b.getBasis()[i]).length2() > 1e-10f) return false;
    return true;
}

template <class S>
void setPitchIfSupported(S& source, float pitch) {
    if constexpr (requires { source.setPitch(pitch); }) source.setPitch(pitch);
}

}  // namespace

struct VehicleController::Rig {
    const RigidBody* body = nullptr;
    btRigidBody* chassis = nullptr;
    std::unique_ptr<WheelRays> rays;
    std::unique_ptr<BusVehicle> vehicle;
    std::vector<bool> steered, driven;
    std::vector<float> side;  // each wheel's hub across the bus (x, + to the right)
    float wheelbase = 0;      // front axle to rear axle, metres
    int drivenCount = 0;
};

namespace {

// The angle of one steered wheel for a bus turned `steer` radians (the angle a wheel on the bus's
// centre line would take): both front wheels point round the same centre on the rear axle's line, the
// inner one turned more, so the tyres roll round the turn rather than scrub across it.
float ackermann(float steer, float side, float wheelbase) {
    if (std::abs(steer) < 1e-4f || wheelbase <= 0) return steer;
    const float radius = wheelbase / std::tan(steer);  // to the right of the centre line, + turning right
    return std::atan(wheelbase / (radius - side));
}

}  // namespace

// Keeps every bus's raycast vehicle in the physics world and hands each its controls just before each
// physics step, through Bullet's pre-step callback: that is after the physics system has put bodies
// moved by code in their new places, so a bus placed by a script is seen and reset before it moves.
class VehicleSystem : public System {
public:
    // The physics system is made first, so it also goes first; the rigs are then let go without a
    // word to Bullet.
    explicit VehicleSystem(World& w) : physics_(w.system<PhysicsSystem>()) {
        physics_.bullet()->setInternalTickCallback(&VehicleSystem::preStep, this, true);
    }
    SystemPhase phase() const override { return SystemPhase::Physics; }
    ~VehicleSystem() override {
        for (VehicleController* c : vehicles_) {
            c->rig_.reset();
            c->system_ = nullptr;
        }
    }

    void add(VehicleController& c) {
        c.system_ = this;
        vehicles_.push_back(&c);
    }
    void remove(VehicleController& c) {
        drop(c);
        c.system_ = nullptr;
        std::erase(vehicles_, &c);
    }

private:
    static void preStep(btDynamicsWorld* w, btScalar dt) {
        static_cast<VehicleSystem*>(w->getWorldUserInfo())->beforeStep(static_cast<float>(dt));
    }

    void beforeStep(float dt) {
        for (VehicleController* c : vehicles_) {
            auto* body = c->object()->getComponent<RigidBody>();
            btRigidBody* chassis = body && body->kind() == BodyKind::Dynamic ? body->bullet() : nullptr;
            if (!chassis || !chassis->isInWorld() || chassis->getInvMass() == 0) {
                drop(*c);
                continue;
            }
            if (!c->rig_ || c->rig_->chassis != chassis || c->rig_->body != body) {
                drop(*c);
                if (!build(*c, *body, *chassis)) continue;
            }
            drive(*c, dt);
        }
    }

    void drop(VehicleController& c) {
        if (!c.rig_) return;
        physics_.bullet()->removeAction(c.rig_->vehicle.get());
        c.rig_.reset();
    }

    bool build(VehicleController& c, const RigidBody& body, btRigidBody& chassis) {
        Object& bus = *c.object();
        const glm::quat inv = glm::inverse(bus.rotation());
        if (c.wheelRest_.empty()) {
            for (const ObjectRef& w : c.wheels) {
                Object* o = w.get();
                if (!o) continue;
                c.wheelRest_.push_back({inv * (o->position() - bus.position()), inv * o->rotation()});
            }
        }
        std::vector<glm::vec3> hubs;
        if (!c.wheels.empty()) {
            for (const auto& r : c.wheelRest_) hubs.push_back(r.position);
        } else {
            hubs = c.wheelPositions;
        }
        if (hubs.empty()) {
            if (!warned_)
                Log::warn("VehicleController on \"" + bus.path() + "\" has no wheels: it cannot drive");
            warned_ = true;
            return false;
        }

        auto rig = std::make_unique<VehicleController::Rig>();
        rig->body = &body;
        rig->chassis = &chassis;
        rig->rays = std::make_unique<WheelRays>(physics_, &body);
        btRaycastVehicle::btVehicleTuning tuning;
        rig->vehicle = std::make_unique<BusVehicle>(tuning, &chassis, rig->rays.get());
        rig->vehicle->setCoordinateSystem(0, 1, 2);  // +X right (the door side), +Y up, +Z forward
        const float g = glm::length(physics_.gravity());
        const float rest = std::max(c.suspensionRestLength.value, 0.01f);
        const float stiffness = std::max(c.suspensionStiffness.value, 0.1f);
        // The springs carry the bus a little compressed; the hubs given are where the wheels sit then,
        // so a bus placed at a mark on flat ground stands at that height and does not bob.
        const float sag = std::min(g / (static_cast<float>(hubs.size()) * stiffness), 0.9f * rest);
        for (const glm::vec3& h : hubs) {
            const glm::vec3 connection = h + glm::vec3(0, rest - sag, 0);
            const bool front = h.z > 0;
            btWheelInfo& w =
                rig->vehicle->addWheel(toBt(connection), btVector3(0, -1, 0), btVector3(-1, 0, 0), rest,
                                       c.wheelRadius.value, tuning, front);
            w.m_suspensionStiffness = stiffness;
            w.m_wheelsDampingCompression = c.suspensionDamping.value;
            w.m_wheelsDampingRelaxation = c.suspensionDamping.value;
            w.m_frictionSlip = c.frictionSlip.value;
            w.m_rollInfluence = c.rollInfluence.value;
            w.m_maxSuspensionTravelCm = rest * 100;
            rig->steered.push_back(front);
            rig->driven.push_back(!front);
            rig->side.push_back(h.x);
            rig->drivenCount += front ? 0 : 1;
        }
        float frontZ = 0, rearZ = 0;
        int fronts = 0, rears = 0;
        for (const glm::vec3& h : hubs) {
            (h.z > 0 ? frontZ : rearZ) += h.z;
            (h.z > 0 ? fronts : rears) += 1;
        }
        if (fronts > 0 && rears > 0) rig->wheelbase = frontZ / fronts - rearZ / rears;
        // Only the tyres grip: the body slides along a wall or a building it rubs against (with
        // Bullet's usual 0.5 it would stick to the wall and creep), so the driver can steer away.
        chassis.setFriction(0.05f);
        rig->vehicle->after = chassis.getWorldTransform();
        physics_.bullet()->addAction(rig->vehicle.get());
        c.rig_ = std::move(rig);
        return true;
    }

    void drive(VehicleController& c, float dt) {
        VehicleController::Rig& r = *c.rig_;
        btRigidBody& chassis = *r.chassis;
        BusVehicle& v = *r.vehicle;
        const int n = v.getNumWheels();

        // Put somewhere by code since the last step: stand still there, wheels at rest.
        if (!sameTransform(chassis.getWorldTransform(), v.after)) {
            chassis.setLinearVelocity(btVector3(0, 0, 0));
            chassis.setAngularVelocity(btVector3(0, 0, 0));
            v.resetSuspension();
            for (int i = 0; i < n; ++i) v.getWheelInfo(i).m_deltaRotation = 0;
            c.steer_ = 0;
            c.reverse_ = false;
            ++c.teleports_;
            chassis.activate(true);
        }

        const float mass = 1.0f / chassis.getInvMass();
        const float g = glm::length(physics_.gravity());
        // A wheel can carry the whole bus twice over: Bullet's default cap would let a 12 t bus sink.
        for (int i = 0; i < n; ++i) v.getWheelInfo(i).m_maxSuspensionForce = 2 * mass * g;

        const DriverInput in = c.controllable ? c.input_ : DriverInput{};
        const btVector3 forward = chassis.getWorldTransform().getBasis().getColumn(2);
        const float speed = chassis.getLinearVelocity().dot(forward);

        // The brake pedal at a standstill selects reverse, the accelerator forward again.
        if (in.brake > 0 && in.throttle <= 0 && speed < kStandstill) c.reverse_ = true;
        if (in.throttle > 0 && in.brake <= 0 && speed > -kStandstill) c.reverse_ = false;
        float drive = c.reverse_ ? in.brake : in.throttle;
        float pedal = c.reverse_ ? in.throttle : in.brake;
        if (in.handbrake) {
            drive = 0;
            pedal = 1;
        }
        if (!c.engineRunning) drive = 0;
        drive = std::clamp(drive, 0.0f, 1.0f);
        pedal = std::clamp(pedal, 0.0f, 1.0f);

        // Full push up to the last per cent of the top speed, none beyond it.
        const float top = (c.reverse_ ? c.reverseSpeed : c.topSpeed) / 3.6f;
        const float along = c.reverse_ ? -speed : speed;
        const float taper = std::clamp((top - along) / (0.01f * top + 0.05f), 0.0f, 1.0f);
        const float radius = std::max(c.wheelRadius.value, 0.05f);
        const float push =
            r.drivenCount > 0 ? c.engineTorque * c.driveRatio.value / (r.drivenCount * radius) : 0;
        const float wheelForce = push * drive * taper * (c.reverse_ ? -1.0f : 1.0f);

        // Bullet takes a brake as an impulse per step, and only on a wheel that is not pushed. The tyres'
        // rolling resistance holds back every wheel, the pushed ones through less push; off the
        // accelerator the engine, still in gear, brakes in proportion to the speed. Standing with no
        // pedal down, the brakes hold the bus.
        const float rolling = c.rollingResistance.value * mass * g / n;
        float brakeNewtons = (c.brakeForce.value * pedal) / n + rolling;
        if (drive <= 0) brakeNewtons += c.engineBraking.value * mass * std::abs(speed) / n;
        if (drive <= 0 && pedal <= 0 && std::abs(speed) < kStandstill) brakeNewtons = c.brakeForce.value / n;
        const float pushNewtons = std::max(std::abs(wheelForce) - rolling, 0.0f) * (wheelForce < 0 ? -1 : 1);

        const float maxSteer = glm::radians(c.lockAt(speed * 3.6f));
        const float target =
            std::clamp(in.steer * VehicleController::steeringSensitivity(), -1.0f, 1.0f) * maxSteer;
        const float rate = glm::radians(std::clamp(c.maxSteerAngle.value, 0.0f, 80.0f)) / kSteerSeconds * dt;
        c.steer_ += std::clamp(target - c.steer_, -rate, rate);

        for (int i = 0; i < n; ++i) {
            // No tyre pushes or brakes harder than its grip on the road allows (Bullet would let a
            // wheel going straight brake as hard on snow as on asphalt): on snow the bus stops later.
            const btWheelInfo& info = v.getWheelInfo(i);
            const float load = info.m_wheelsSuspensionForce > 0 ? info.m_wheelsSuspensionForce : mass * g / n;
            const float grip = c.frictionSlip.value * load;
            const bool pushed = r.driven[i] && pushNewtons != 0;
            v.applyEngineForce(pushed ? std::clamp(pushNewtons, -grip, grip) : 0, i);
            v.setBrake(pushed ? 0 : std::min(brakeNewtons, grip) * dt, i);
            v.setSteeringValue(r.steered[i] ? ackermann(c.steer_, r.side[i], r.wheelbase) : 0, i);
        }
        if (drive > 0 || pedal > 0 || target != 0 || c.steer_ != 0) chassis.activate(true);
        // Before the step rather than after it, as Bullet would: the springs' push and gravity then
        // meet in the same step, and a bus at rest reads a speed of zero and can fall asleep.
        if (chassis.isActive()) v.updateVehicle(dt);
    }

    PhysicsSystem& physics_;
    std::vector<VehicleController*> vehicles_;
    bool warned_ = false;
};

// ---- the controller --------------------------------------------------------------------------------

VehicleController::VehicleController() = default;

float VehicleController::sensitivity_ = 1;

void VehicleController::setSteeringSensitivity(float s) {
    if (std::isfinite(s) && s > 0) sensitivity_ = s;
}

VehicleController::~VehicleController() {
    if (system_) system_->remove(*this);
}

void VehicleController::describe(Describer<VehicleController>& d) {
    d.field("engineTorque", &VehicleController::engineTorque);
    d.field("controllable", &VehicleController::controllable);
    d.field("engineRunning", &VehicleController::engineRunning);
    d.field("brakeForce", &VehicleController::brakeForce);
    d.field("topSpeed", &VehicleController::topSpeed);
    d.field("reverseSpeed", &VehicleController::reverseSpeed);
    d.field("maxSteerAngle", &VehicleController::maxSteerAngle);
    d.field("highSpeedSteer", &VehicleController::highSpeedSteer);
    d.field("highSpeedKmh", &VehicleController::highSpeedKmh);
    d.field("rollingResistance", &VehicleController::rollingResistance);
    d.field("engineBraking", &VehicleController::engineBraking);
    d.field("driveRatio", &VehicleController::driveRatio);
    d.field("wheelRadius", &VehicleController::wheelRadius);
    d.field("suspensionRestLength", &VehicleController::suspensionRestLength);
    d.field("suspensionStiffness", &VehicleController::suspensionStiffness);
    d.field("suspensionDamping", &VehicleController::suspensionDamping);
    d.field("frictionSlip", &VehicleController::frictionSlip);
    d.field("rollInfluence", &VehicleController::rollInfluence);
    d.field("wheels", &VehicleController::wheels);
    d.field("wheelPositions", &VehicleController::wheelPositions);
    d.field("engineSound", &VehicleController::engineSound);
    d.operation("StartEngine", &VehicleController::StartEngine);
    d.operation("StopEngine", &VehicleController::StopEngine);
}

void VehicleController::StartEngine() {
    engineRunning = true;
    if (engineSound && !engineSound->isPlaying()) {
        engineSound->setLoop(true);
        engineSound->play();
    }
}

void VehicleController::StopEngine() {
    engineRunning = false;
    if (engineSound) engineSound->stop();
}

float VehicleController::lockAt(float kmh) const {
    // Falls with the square of the speed, so town corners keep almost all of it.
    const float share = std::clamp(highSpeedSteer.value, 0.0f, 1.0f);
    const float x = std::min(std::abs(kmh) / std::max(highSpeedKmh.value, 1.0f), 1.0f);
    return std::clamp(maxSteerAngle.value, 0.0f, 80.0f) * (1 - (1 - share) * x * x);
}

float VehicleController::steerAngle() const {
    return glm::degrees(steer_);
}

int VehicleController::wheelCount() const {
    return rig_ ? rig_->vehicle->getNumWheels() : 0;
}

int VehicleController::wheelsOnGround() const {
    int on = 0;
    for (int i = 0; i < wheelCount(); ++i)
        on += rig_->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact ? 1 : 0;
    return on;
}

void VehicleController::onEnable() {
    if (World* w = world()) w->system<VehicleSystem>().add(*this);
}

void VehicleController::onDisable() {
    if (system_) system_->remove(*this);
}

void VehicleController::update() {
    Object& bus = *object();
    if (auto* body = bus.getComponent<RigidBody>())
        speedKmh_ = glm::dot(body->velocity(), bus.forward()) * 3.6f;
    if (AudioSource* hum = engineSound.get(); hum && topSpeed > 0)
        setPitchIfSupported(*hum, 0.8f + 0.8f * std::min(std::abs(speedKmh_) / topSpeed, 1.25f));
    if (!rig_) return;

    // Show the wheels where the suspension holds them, steered and rolled.
    const glm::vec3 origin = bus.position();
    const glm::quat turn = bus.rotation();
    const std::size_t shown = std::min<std::size_t>(wheels.size(), rig_->vehicle->getNumWheels());
    for (std::size_t i = 0, k = 0; i < wheels.size() && k < shown; ++i) {
        Object* w = wheels[i].get();
        if (!w) continue;
        const btWheelInfo& info = rig_->vehicle->getWheelInfo(static_cast<int>(k));
        const glm::vec3 hub =
            toGlm(info.m_chassisConnectionPointCS) - glm::vec3(0, info.m_raycastInfo.m_suspensionLength, 0);
        const glm::quat local = glm::angleAxis(info.m_steering, glm::vec3(0, 1, 0)) *
                                glm::angleAxis(info.m_rotation, glm::vec3(1, 0, 0)) * wheelRest_[k].rotation;
        w->setPosition(origin + turn * hub);
        w->setRotation(turn * local);
        ++k;
    }
}

nlohmann::json VehicleController::state() const {
    return {{"engineRunning", engineRunning},
            {"reverse", reverse_},
            {"speedKmh", std::round(speedKmh_ * 10) / 10},
            {"wheelsOnGround", wheelsOnGround()}};
}

// ---- the follow camera -----------------------------------------------------------------------------

void VehicleCamera::describe(Describer<VehicleCamera>& d) {
    d.field("target", &VehicleCamera::target);
    d.field("distance", &VehicleCamera::distance);
    d.field("height", &VehicleCamera::height);
    d.field("lookAhead", &VehicleCamera::lookAhead);
    d.field("lookHeight", &VehicleCamera::lookHeight);
    d.field("smoothing", &VehicleCamera::smoothing);
    d.field("headingSmoothing", &VehicleCamera::headingSmoothing);
    d.field("turnLead", &VehicleCamera::turnLead);
    d.field("clearance", &VehicleCamera::clearance);
    d.field("pivotHeight", &VehicleCamera::pivotHeight);
}

namespace {

float wrapRadians(float a) {
    constexpr float pi = glm::pi<float>();
    return a - 2 * pi * std::floor((a + pi) / (2 * pi));
}

glm::vec3 along(float yaw) {
    return {std::sin(yaw), 0, std::cos(yaw)};
}

// The share of the way to catch up in dt at `rate` per second.
float catchUp(float rate, float dt) {
    return 1.0f - std::exp(-std::max(rate, 0.0f) * dt);
}

}  // namespace

void VehicleCamera::lateUpdate() {
    Object* t = target.get();
    if (!t) return;
    if (auto* vc = t->getComponent<VehicleController>()) {
        if (vc->teleports() != seenTeleports_) snap_ = true;
        seenTeleports_ = vc->teleports();
    }
    // Only the bus's heading counts: the camera does not pitch and roll with its body. Backing up,
    // the heading is still the way the nose points, so the camera stays where it was.
    const glm::vec3 f = t->forward();
    const float busYaw = glm::length(glm::vec2(f.x, f.z)) > 1e-3f ? std::atan2(f.x, f.z) : busYaw_;
    const float dt = static_cast<float>(world()->clock().deltaTime());
    if (snap_) {
        anchor_ = t->position();
        yaw_ = busYaw;
        turnRate_ = 0;
    } else if (dt > 0) {
        anchor_ = glm::mix(anchor_, t->position(), catchUp(smoothing, dt));
        yaw_ = wrapRadians(yaw_ + wrapRadians(busYaw - yaw_) * catchUp(headingSmoothing, dt));
        turnRate_ += (wrapRadians(busYaw - busYaw_) / dt - turnRate_) * catchUp(headingSmoothing, dt);
    }
    busYaw_ = busYaw;

    const glm::vec3 up(0, 1, 0);
    const glm::vec3 wanted = anchor_ - along(yaw_) * distance + up * height;
    // Pulled in at once in front of whatever solid stands between the bus and that place, let out
    // again smoothly once it is clear.
    const glm::vec3 pivot = t->position() + up * pivotHeight;
    const float full = glm::length(wanted - pivot);
    float room = full;
    RayHit hit;
    if (full > 1e-3f && world()->system<PhysicsSystem>().sphereCast(pivot, wanted, clearance, hit, true,
                                                                    t->getComponent<RigidBody>()))
        room = hit.distance;
    reach_ = snap_ || room < reach_ ? room : reach_ + (room - reach_) * catchUp(smoothing, dt);
    const glm::vec3 pos = full > 1e-3f ? pivot + (wanted - pivot) * (reach_ / full) : wanted;
    snap_ = false;

    constexpr float maxLead = glm::radians(35.0f);
    const float lead = std::clamp(turnRate_ * turnLead, -maxLead, maxLead);
    look_ = anchor_ + along(busYaw + lead) * lookAhead + up * lookHeight;
    Object& self = *object();
    self.setPosition(pos);
    if (glm::length(look_ - pos) > 1e-4f)
        self.setRotation(glm::quatLookAtLH(glm::normalize(look_ - pos), up));
}

void registerVehicleTypes() {
    // Registering again would free the type info that live components point at.
    auto& r = TypeRegistry::get();
    if (!r.find("VehicleController")) registerType<VehicleController>("VehicleController");
    if (!r.find("VehicleCamera")) registerType<VehicleCamera>("VehicleCamera");
    if (!r.find("VehicleInput")) registerType<VehicleInput>("VehicleInput");
}

}  // namespace kb
