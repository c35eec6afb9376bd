#pragma once
// The player's bus: a Bullet raycast vehicle on the bus's RigidBody, with its engine, brakes, gears and
// steering, the wheels the player sees turn and steer, the follow camera, and the settings the game's
// scripts read and write. The driver's controls come from VehicleInput (vehicle_input.hpp).
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/meta.hpp"
#include "engine/core/shown_state.hpp"
#include "engine/physics/fields.hpp"

namespace kb {

class VehicleSystem;

// What the driver asks for this frame. Steering -1 is full left, +1 full right (towards the bus's +X,
// its door side); pedals 0 to 1.
struct DriverInput {
    float steer = 0;
    float throttle = 0;
    float brake = 0;  // the brake pedal; held at a standstill it selects reverse, then drives backwards
    bool handbrake = false;
};

class VehicleController : public Behaviour, public Inspectable {
public:
    VehicleController();
    ~VehicleController() override;
    static void describe(Describer<VehicleController>& d);

    // The player's steering sensitivity: it multiplies the steering input before it is limited to full
    // lock. Like the control scheme it is the player's for the whole run, so every bus of every scene
    // steers with it. Values that are not finite or not above 0 are ignored.
    static float steeringSensitivity() { return sensitivity_; }
    static void setSteeringSensitivity(float s);

    // ---- settings (scene fields; the tuning ones refuse values out of range when the scene loads) ----
    float engineTorque = 2000;           // newton metres of the engine, times driveRatio at the driven wheels
    bool controllable = true;            // false while a script has taken the bus out of the player's hands
    bool engineRunning = false;          // until started the bus does not drive; the brakes hold it
    NonNegativeFloat brakeForce{90000};  // newtons at the road, all wheels together, at a full brake pedal
    float topSpeed = 60;                 // km/h; the engine gives no more push beyond it
    float reverseSpeed = 6;              // km/h, top speed in reverse: a walking pace
    // Degrees of lock at full lock, standing, as a wheel on the bus's centre line would turn: the two
    // front wheels point round one centre (the inner one more), so 55 degrees on the 8.4 m wheelbase
    // turns the bus in a circle of about 22 m kerb to kerb, a city bus's.
    NonNegativeFloat maxSteerAngle{55};
    // Less lock at speed, so a full turn of the wheel on the open road is no swerve: the lock falls
    // towards this share of maxSteerAngle at highSpeedKmh and stays there beyond.
    NonNegativeFloat highSpeedSteer{0.5f};
    PositiveFloat highSpeedKmh{60};
    // Off the accelerator a bus soon stops: the tyres' rolling resistance (a share of its weight, on
    // the move and coasting) and the engine's braking in gear (per second: the share of its speed it
    // takes away each second), about 90 m and half a minute from 30 km/h with the defaults.
    NonNegativeFloat rollingResistance{0.012f};
    NonNegativeFloat engineBraking{0.05f};
    PositiveFloat driveRatio{5};  // gearbox and axle together
    PositiveFloat wheelRadius{0.5f};
    PositiveFloat suspensionRestLength{0.3f};
    // Per kilogram of the bus (Bullet scales by the chassis mass): the springs' stiffness in N/m/kg
    // and the dampers' rate in N·s/m/kg.
    PositiveFloat suspensionStiffness{50};
    NonNegativeFloat suspensionDamping{5};
    NonNegativeFloat frictionSlip{1.5f};  // tyre grip, as a friction coefficient
    NonNegativeFloat rollInfluence{
        0.05f};  // how much of the tyres' side force rolls the body (0 none, 1 all)
    // The wheels: child objects whose positions are the hubs with the bus at rest on flat ground, and
    // which are turned and steered to show what the wheels do. Without them, wheelPositions give the
    // hubs in the bus's own frame. Wheels ahead of the bus's centre (z > 0) steer, the others drive.
    std::vector<ObjectRef> wheels;
    std::vector<glm::vec3> wheelPositions;
    Ref<AudioSource> engineSound;  // the engine hum, pitched by the speed where the source can

    // ---- operations ----
    void StartEngine();
    void StopEngine();

    // ---- driving ----
    void setDriverInput(const DriverInput& in) { input_ = in; }
    const DriverInput& driverInput() const { return input_; }
    // Along the bus's forward axis: negative when it rolls backwards.
    float speedKmh() const { return speedKmh_; }
    bool reversing() const { return reverse_; }
    // Degrees of lock at this speed (km/h, either way), on the bus's centre line.
    float lockAt(float kmh) const;
    // Degrees the steering is turned to now (on the bus's centre line), positive to the right.
    float steerAngle() const;
    int wheelCount() const;
    int wheelsOnGround() const;
    // Counts the times code put the bus somewhere (a stop parking it, a level start): the vehicle's
    // speeds and wheels were reset then, and the follow camera jumps instead of gliding.
    std::uint64_t teleports() const { return teleports_; }

    void update() override;
    void onEnable() override;
    void onDisable() override;
    nlohmann::json state() const override;  // {"engineRunning", "reverse", "speedKmh", "wheelsOnGround"}

private:
    static float sensitivity_;
    friend class VehicleSystem;
    struct Rig;
    std::unique_ptr<Rig> rig_;
    VehicleSystem* system_ = nullptr;
    DriverInput input_;
    float speedKmh_ = 0;
    float steer_ = 0;  // radians the front wheels are turned to now, positive to the right
    bool reverse_ = false;
    std::uint64_t teleports_ = 0;
    struct RestPose {
        glm::vec3 position;
        glm::quat rotation;
    };
    std::vector<RestPose> wheelRest_;  // the wheel objects' poses in the bus's frame at rest
};

// The chase camera: high behind the bus, looking past it at the road well ahead, so the bus sits in
// the lower part of the picture and the next turn shows above it. It follows smoothly (the place on
// the road and the heading each catch up at their own rate; the body's pitch, roll and bounce on its
// springs never reach it), looks a little into the turn the bus is making, and keeps in front of any
// solid collider between the bus and where it wants to be. Backing up it stays behind the nose. It
// moves in late update, after the bus has, and jumps straight to its place when shown or when the
// bus was put somewhere by code.
class VehicleCamera : public Behaviour {
public:
    static void describe(Describer<VehicleCamera>& d);

    ObjectRef target;
    float distance = 16;   // metres behind the target
    float height = 10;     // metres above it
    float lookAhead = 22;  // metres ahead of the target it looks at
    float lookHeight = 0;  // of that point, above the target
    float smoothing = 5;   // how fast it catches up with the bus's place, per second (higher is stiffer)
    // And with its heading: quick, so round a corner the camera stays behind the bus and the nose's
    // direction reads at a glance.
    float headingSmoothing = 8;
    // Seconds of the bus's turning that the look point leads by (at most 35 degrees off its heading).
    float turnLead = 0.4f;
    // The wall test: a ball of this radius (to keep the lens out of walls) cast from this height above
    // the target towards the wanted place. The bus's own colliders and trigger volumes do not count.
    float clearance = 0.5f;
    float pivotHeight = 3.5f;

    void onEnable() override { snap_ = true; }
    void lateUpdate() override;

    // Where it looks: the point on the road ahead (for tests).
    glm::vec3 lookPoint() const { return look_; }

private:
    bool snap_ = true;
    std::uint64_t seenTeleports_ = 0;
    glm::vec3 anchor_{0};  // the bus's place on the road, smoothed
    float yaw_ = 0;        // the heading it sits behind, smoothed (radians, 0 along +Z, +X positive)
    float busYaw_ = 0;     // the bus's heading last frame
    float turnRate_ = 0;   // the bus's turning, radians per second, smoothed
    float reach_ = 0;      // metres from the pivot the camera may go; shortened at once by a wall
    glm::vec3 look_{0};
};

// Registers the vehicle package's components under their scene names; safe to call more than once.
void registerVehicleTypes();

}  // namespace kb
