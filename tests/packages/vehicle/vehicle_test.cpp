// The bus on its raycast vehicle: resting, driving, steering, braking, turning hard, trigger volumes
// under it, being put somewhere by a script, and the controls that drive it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "engine/core/field_json.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/log.hpp"
#include "packages/vehicle/vehicle_controller.hpp"
#include "packages/vehicle/vehicle_input.hpp"
#include "tests/support/control_scheme_guard.hpp"
#include "tests/support/engine_guards.hpp"

namespace kb {
namespace {

// A 12 t bus like the city's on a flat static road whose top is at y = 0, with the keyboard and the
// on-screen pedals and steering buttons of the buttons scheme.
struct Road {
    test::QuietLog quietLog;
    test::InputGuard input;
    test::ControlSchemeGuard scheme;
    World w;
    Object* bus;
    RigidBody* body;
    VehicleController* vc;
    VehicleInput* controls;
    Button *left, *right, *go, *stop;

    Road() {
        registerVehicleTypes();
        w.clock().setFixedFrameStep(1.0 / 60);
        Object* ground = w.createObject("Ground");
        ground->setPosition({0, -0.5f, 0});
        w.addComponent<BoxCollider>(ground)->setSize({2000, 1, 2000});

        bus = w.createObject("Bus");
        body = w.addComponent<RigidBody>(bus);
        body->setMass(12000);
        auto* shell = w.addComponent<BoxCollider>(bus);
        shell->setSize({2.5f, 2.8f, 12});
        shell->setCenter({0, 1.8f, 0});
        vc = w.addComponent<VehicleController>(bus);
        vc->wheelPositions = {
            {-1.1f, 0.5f, 4.2f}, {1.1f, 0.5f, 4.2f}, {-1.1f, 0.5f, -4.2f}, {1.1f, 0.5f, -4.2f}};
        vc->engineRunning = true;

        Object* ui = w.createObject("Controls");
        controls = w.addComponent<VehicleInput>(ui);
        controls->vehicle = Ref<VehicleController>(vc);
        left = button(ui, "SteerLeft", {20, 20, 170, 170});
        right = button(ui, "SteerRight", {200, 20, 350, 170});
        stop = button(ui, "Brake", {930, 20, 1080, 170});
        go = button(ui, "Accelerate", {1110, 20, 1260, 170});
        controls->steerLeft = Ref<Button>(left);
        controls->steerRight = Ref<Button>(right);
        controls->brake = Ref<Button>(stop);
        controls->accelerate = Ref<Button>(go);
    }
    Button* button(Object* parent, const char* name, glm::vec4 rect) {
        Object* o = w.createObject(name, parent);
        auto* r = w.addComponent<UiRect>(o);
        r->setAnchors({0, 0, 0, 0});
        r->setOffsets(rect);
        return w.addComponent<Button>(o);
    }
    void seconds(double s) {
        for (int i = 0, n = static_cast<int>(std::lround(s * 60)); i < n; ++i) w.frame(0);
    }
    // Drives ahead with the accelerator down until the bus reaches `kmh`, at most 60 s.
    void speedUpTo(float kmh) {
        Input::setKey(Key::Up, true);
        for (int i = 0; i < 3600 && vc->speedKmh() < kmh; ++i) w.frame(0);
        Input::setKey(Key::Up, false);
    }
    float yawDegrees() const {
        const glm::vec3 f = bus->forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
};

// Holds a UI button down the way the UI does, or with the pointer over it where the UI cannot.
template <class B>
void hold(B& b, bool on) {
    if constexpr (requires { b.setHeld(on); }) {
        b.setHeld(on);
    } else {
        const glm::vec4 r = b.object()->template getComponent<UiRect>()->canvasRect();
        Input::setPointer({(r.x + r.z) / 2, kReferenceHeight - (r.y + r.w) / 2}, on);
    }
}

TEST(BusAtRest, StandsOnItsSuspensionWithoutSinkingOrCreeping) {
    Road r;
    r.seconds(10);
    const glm::vec3 p = r.bus->position();
    // The wheels carry it at the height it was put at, give or take the springs settling.
    EXPECT_NEAR(p.y, 0, 0.02f);
    EXPECT_NEAR(p.x, 0, 0.01f);
    EXPECT_NEAR(p.z, 0, 0.01f);
    EXPECT_EQ(r.vc->wheelsOnGround(), 4);
    EXPECT_NEAR(glm::length(r.body->velocity()), 0, 0.05f);
    const glm::vec3 up = r.bus->rotation() * glm::vec3(0, 1, 0);
    EXPECT_GT(up.y, 0.9999f);
}

TEST(BusDriving, WithoutTheEngineStartedThePedalDoesNothingUntilStartEngine) {
    Road r;
    r.vc->engineRunning = false;
    Input::setKey(Key::Up, true);
    r.seconds(3);
    EXPECT_NEAR(r.vc->speedKmh(), 0, 0.5f);
    ASSERT_TRUE(callOperation(*r.vc, "StartEngine"));
    r.seconds(3);
    EXPECT_GT(r.vc->speedKmh(), 5);
}

// The engine hum starts with the engine, loops, and rises in pitch with the speed.
TEST(BusDriving, TheEngineHumStartsWithTheEngineAndRisesWithTheSpeed) {
    Road r;
    r.w.addAsset<AudioClip>("Engine").setDuration(1);
    Object* hum = r.w.createObject("EngineHum", r.bus);
    auto* source = r.w.addComponent<AudioSource>(hum);
    source->setClip(r.w.asset<AudioClip>("Engine"));
    r.vc->engineSound = Ref<AudioSource>(source);
    r.vc->engineRunning = false;
    r.seconds(0.5);
    EXPECT_FALSE(source->isPlaying());
    r.vc->StartEngine();
    r.seconds(0.5);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(source->loop());
    const float idle = source->pitch();
    r.speedUpTo(40);
    EXPECT_GT(source->pitch(), idle + 0.3f);
    r.vc->StopEngine();
    EXPECT_FALSE(source->isPlaying());
}

struct AccelerateCase {
    const char* name;
    bool pedalButton;  // the on-screen accelerator instead of the Up key
};

class BusAccelerates : public ::testing::TestWithParam<AccelerateCase> {};

TEST_P(BusAccelerates, ToNearItsTopSpeedAndNoFurther) {
    Road r;
    r.vc->topSpeed = 50;
    if (GetParam().pedalButton)
        hold(*r.go, true);
    else
        Input::setKey(Key::Up, true);
    r.seconds(5);
    const float early = r.vc->speedKmh();
    EXPECT_GT(early, 15);
    r.seconds(40);
    EXPECT_GT(r.vc->speedKmh(), 49);  // the rolling resistance does not hold it back
    EXPECT_LE(r.vc->speedKmh(), 50.5f);
    // Straight on: it neither wanders sideways nor turns.
    EXPECT_NEAR(r.bus->position().x, 0, 0.2f);
    EXPECT_NEAR(r.yawDegrees(), 0, 0.5f);
    EXPECT_GT(r.bus->position().z, 300);
}

INSTANTIATE_TEST_SUITE_P(Cases, BusAccelerates,
                         ::testing::Values(AccelerateCase{"UpKey", false},
                                           AccelerateCase{"PedalButton", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// At a steady 20 km/h, a second with the steering held turns the bus by an angle that grows with the
// sensitivity; full input times a large sensitivity is still only full lock.
TEST(BusSteering, SensitivityScalesTheTurnRate) {
    struct Case {
        float sensitivity;
        float turnFromStraight;  // degrees in the second after the speed is reached
    };
    std::vector<Case> cases{{0.25f, 0}, {0.5f, 0}, {1.0f, 0}, {3.0f, 0}};
    for (Case& c : cases) {
        Road r;
        VehicleController::setSteeringSensitivity(c.sensitivity);
        r.vc->topSpeed = 20;
        r.speedUpTo(19.5f);
        Input::setKey(Key::Up, true);
        Input::setKey(Key::Right, true);
        r.seconds(1.2);  // held, the steering winds on to all it will give
        const float before = r.yawDegrees();
        r.seconds(1);
        c.turnFromStraight = r.yawDegrees() - before;
        EXPECT_GT(c.turnFromStraight, 0) << "right turns towards +X, sensitivity " << c.sensitivity;
    }
    EXPECT_NEAR(cases[0].turnFromStraight / cases[2].turnFromStraight, 0.25f, 0.08f);
    EXPECT_NEAR(cases[1].turnFromStraight / cases[2].turnFromStraight, 0.5f, 0.1f);
    EXPECT_NEAR(cases[3].turnFromStraight, cases[2].turnFromStraight, 0.05f * cases[2].turnFromStraight);
}

// The sensitivity is the player's for the whole run: a bus made later steers with it, and values that
// would stop or flip the steering are refused.
TEST(BusSteering, SensitivityOutlivesTheBusAndRefusesNonsense) {
    test::ControlSchemeGuard scheme;
    VehicleController::setSteeringSensitivity(0.6f);
    {
        Road r;  // its guard starts at 1 and puts 0.6 back when it goes
        VehicleController::setSteeringSensitivity(2);
    }
    EXPECT_FLOAT_EQ(VehicleController::steeringSensitivity(), 0.6f);
    for (float bad :
         {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        VehicleController::setSteeringSensitivity(bad);
        EXPECT_FLOAT_EQ(VehicleController::steeringSensitivity(), 0.6f) << bad;
    }
}

// A steering key or button winds the steering on while it is held (full lock after a second) and
// lets it come back to the centre when let go: a tap is a small correction. Standing, with no lock
// taken away by the speed.
TEST(BusSteering, HoldingWindsTheSteeringOnAndLettingGoBringsItBack) {
    struct Case {
        const char* name;
        bool button;      // the on-screen steering button instead of the Right key
        double held;      // seconds
        float afterHold;  // the driver's steering input then (1 is full lock)
        double released;  // seconds after letting go
        float afterRelease;
    };
    const Case cases[] = {
        {"a tap", false, 0.05, 1 / 7.0f, 0.05, 0},               // a seventh of full lock, soon gone
        {"a tap on the button", true, 0.05, 1 / 7.0f, 0.05, 0},  // the same
        {"a sixth of a second", false, 1 / 6.0, 10 / 21.0f, 0.05, 2 / 7.0f},  // back faster than on
        {"a third of a second", false, 1 / 3.0, 20 / 21.0f, 0.2, 0.15f},
        {"held on", true, 3.0, 1.0f, 0.25, 0},  // full lock, no further, and back in a quarter second
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Road r;
        auto press = [&](bool on) {
            if (c.button)
                hold(*r.right, on);
            else
                Input::setKey(Key::Right, on);
        };
        press(true);
        r.seconds(c.held);
        EXPECT_NEAR(r.controls->last().steer, c.afterHold, 0.02f);
        EXPECT_NEAR(r.vc->steerAngle(), 55 * c.afterHold, 3.0f) << "the front wheels follow at once";
        press(false);
        r.seconds(c.released);
        EXPECT_NEAR(r.controls->last().steer, c.afterRelease, 0.02f);
        r.seconds(1);
        EXPECT_EQ(r.controls->last().steer, 0);
        EXPECT_NEAR(r.vc->steerAngle(), 0, 1e-3f);
    }
}

// Wound to the right, pressing left first brings the steering back to the centre at the return
// rate, then winds it on to the left.
TEST(BusSteering, TheOtherKeyReturnsThroughTheCentre) {
    Road r;
    Input::setKey(Key::Right, true);
    r.seconds(1);
    Input::setKey(Key::Right, false);
    Input::setKey(Key::Left, true);
    r.seconds(0.1);
    EXPECT_NEAR(r.controls->last().steer, 0.6f, 0.02f);
    r.seconds(17 / 60.0);  // 0.15 s more to the centre, then a third of full lock to the left
    EXPECT_NEAR(r.controls->last().steer, -1 / 3.0f, 0.03f);
}

// Full lock at a steady speed: all of it standing and in town, less on the open road.
TEST(BusSteering, LessLockAtSpeed) {
    struct Case {
        float kmh;
        float lock;  // degrees of the front wheels with the steering held on
    };
    const Case cases[] = {{0, 55}, {15, 53.3f}, {30, 48.1f}, {60, 27.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kmh);
        EXPECT_NEAR(Road().vc->lockAt(c.kmh), c.lock, 0.1f);
        EXPECT_NEAR(Road().vc->lockAt(-c.kmh), c.lock, 0.1f) << "backwards as forwards";
        Road r;
        r.vc->topSpeed = c.kmh;
        if (c.kmh > 0) r.speedUpTo(c.kmh - 0.5f);
        Input::setKey(Key::Up, c.kmh > 0);
        Input::setKey(Key::Right, true);
        r.seconds(1.2);
        EXPECT_NEAR(r.vc->steerAngle(), r.vc->lockAt(r.vc->speedKmh()), 0.3f);
        EXPECT_NEAR(r.vc->steerAngle(), c.lock, 3.0f) << "the bus scrubs off a little speed";
    }
    Road r;
    r.vc->highSpeedSteer.value = 1;  // switched off
    EXPECT_FLOAT_EQ(r.vc->lockAt(90), 55);
}

TEST(BusSteering, LeftButtonAndAKeyTurnTheOtherWay) {
    for (bool button : {false, true}) {
        Road r;
        r.vc->topSpeed = 20;
        r.speedUpTo(19.5f);
        Input::setKey(Key::Up, true);
        if (button)
            hold(*r.left, true);
        else
            Input::setKey(Key::A, true);
        r.seconds(1.5);
        EXPECT_LT(r.yawDegrees(), -5) << (button ? "button" : "A key");
    }
}

TEST(BusBraking, TheBrakePedalStopsItThenReversesAndTheHandbrakeHolds) {
    Road r;
    r.speedUpTo(40);
    const float start = r.bus->position().z;
    Input::setKey(Key::Down, true);
    int frames = 0;
    while (r.vc->speedKmh() > 0.5f && frames < 600) {
        r.w.frame(0);
        ++frames;
    }
    // From 40 km/h (11 m/s) at about 0.75 g: under three seconds and twenty metres.
    EXPECT_LT(frames, 180);
    EXPECT_LT(r.bus->position().z - start, 20);
    // Held on at a standstill, the pedal backs the bus up, no faster than the reverse speed.
    r.seconds(12);
    EXPECT_TRUE(r.vc->reversing());
    EXPECT_LT(r.vc->speedKmh(), -r.vc->reverseSpeed + 1);
    EXPECT_GE(r.vc->speedKmh(), -r.vc->reverseSpeed - 0.5f);
    Input::setKey(Key::Down, false);
    Input::setKey(Key::Space, true);
    r.seconds(3);
    EXPECT_NEAR(r.vc->speedKmh(), 0, 0.3f);
}

// Let go of at 30 km/h, a bus slows to a stop within a hundred metres or so: the tyres' rolling
// resistance (a steady share of its weight) and the engine braking in gear (in proportion to the
// speed), as dv/dt = -(c + k v) predicts. Each case takes one of them away or doubles it.
TEST(BusCoasting, StopsFromThirtyAsRollingResistanceAndEngineBrakingPredict) {
    struct Case {
        const char* name;
        float rolling, engine;  // the bus's rollingResistance and engineBraking
        float maxMetres;        // what a player lets a bus roll at most
    };
    const Case cases[] = {
        {"as it comes", 0.012f, 0.05f, 120},
        {"no engine braking", 0.012f, 0, 320},
        {"twice the engine braking", 0.012f, 0.1f, 70},
        {"engine braking alone", 0, 0.05f, 170},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Road r;
        r.vc->rollingResistance.value = c.rolling;
        r.vc->engineBraking.value = c.engine;
        r.vc->topSpeed = 30;
        r.speedUpTo(29.5f);
        r.seconds(0.5);  // coasting from here on
        const float v0 = r.vc->speedKmh() / 3.6f, z0 = r.bus->position().z;
        int frames = 0;
        while (r.vc->speedKmh() > 1 && frames < 300 * 60) {
            r.w.frame(0);
            ++frames;
        }
        const float seconds = frames / 60.0f, metres = r.bus->position().z - z0;
        // dv/dt = -(c + k v) from v0 down to the 1 km/h at which the brakes take hold.
        const float cr = c.rolling * 9.81f, k = c.engine, end = 1 / 3.6f;
        float t = 0, x = 0;
        if (k > 0) {
            t = std::log((v0 + cr / k) / (end + cr / k)) / k;
            x = ((v0 - end) - cr * t) / k;
        } else {
            t = (v0 - end) / cr;
            x = (v0 * v0 - end * end) / (2 * cr);
        }
        EXPECT_NEAR(seconds, t, 0.05f * t);
        EXPECT_NEAR(metres, x, 0.05f * x);
        EXPECT_LT(metres, c.maxMetres);
        r.seconds(3);
        EXPECT_NEAR(r.vc->speedKmh(), 0, 0.1f) << "held by the brakes once stopped";
    }
}

TEST(BusTurning, FullLockAtTopSpeedSlidesButNeverTips) {
    Road r;
    r.speedUpTo(59);
    Input::setKey(Key::Up, true);
    Input::setKey(Key::Right, true);
    float lowestUp = 1;
    for (int i = 0; i < 600; ++i) {
        r.w.frame(0);
        lowestUp = std::min(lowestUp, (r.bus->rotation() * glm::vec3(0, 1, 0)).y);
    }
    EXPECT_GT(lowestUp, 0.97f);  // less than 14 degrees of lean at the worst
    EXPECT_EQ(r.vc->wheelsOnGround(), 4);
    EXPECT_NEAR(r.bus->position().y, 0, 0.1f);
}

// What a driver judges the bus by, on dry asphalt and on snow: how soon the keys wind it to full lock,
// the circle it turns in kerb to kerb, and how far it takes to stop from 30 km/h.
struct Handling {
    double lockSeconds = 0;  // holding Right from the centre until the front wheels are at full lock
    float circle = 0;        // metres across the outer front wheel's track at 10 km/h on full lock
    float stopMetres = 0;    // from 30 km/h, the brake pedal held
};

Handling measureHandling(float grip) {
    Handling h;
    {
        Road r;
        r.vc->frictionSlip.value = grip;
        Input::setKey(Key::Right, true);
        int frames = 0;
        while (r.vc->steerAngle() < r.vc->lockAt(0) - 0.5f && frames < 600) {
            r.w.frame(0);
            ++frames;
        }
        h.lockSeconds = frames / 60.0;
    }
    {
        Road r;
        r.vc->frictionSlip.value = grip;
        r.vc->topSpeed = 10;
        r.speedUpTo(9.5f);
        Input::setKey(Key::Up, true);
        Input::setKey(Key::Right, true);
        r.seconds(3);
        // The outer front wheel (the left one turning right), the tyre's outer edge.
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (int i = 0; i < 60 * 20; ++i) {
            r.w.frame(0);
            const glm::vec3 p = r.bus->position() + r.bus->rotation() * glm::vec3(-1.25f, 0, 4.2f);
            lo = glm::min(lo, glm::vec2(p.x, p.z));
            hi = glm::max(hi, glm::vec2(p.x, p.z));
        }
        h.circle = std::max(hi.x - lo.x, hi.y - lo.y);
    }
    {
        Road r;
        r.vc->frictionSlip.value = grip;
        r.vc->topSpeed = 30;
        r.speedUpTo(29.9f);
        const float z0 = r.bus->position().z;
        Input::setKey(Key::Down, true);
        for (int i = 0; i < 1200 && r.vc->speedKmh() > 0.1f; ++i) r.w.frame(0);
        h.stopMetres = r.bus->position().z - z0;
    }
    return h;
}

// A city bus on the keys: full lock in well under a second, a 21 to 24 m circle kerb to kerb, and on
// snow the same circle at a walking pace but about three times as far to stop as on asphalt.
TEST(BusHandling, LockCircleAndStoppingOnAsphaltAndSnow) {
    struct Case {
        const char* road;
        float grip;
        float stopMin, stopMax;  // metres from 30 km/h
    };
    const Case cases[] = {{"asphalt", 1.5f, 3.5f, 6}, {"snow", 0.3f, 10, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        const Handling h = measureHandling(c.grip);
        RecordProperty(std::string(c.road) + "LockSeconds", std::to_string(h.lockSeconds));
        RecordProperty(std::string(c.road) + "CircleMetres", std::to_string(h.circle));
        RecordProperty(std::string(c.road) + "StopMetres", std::to_string(h.stopMetres));
        EXPECT_LT(h.lockSeconds, 0.5);
        EXPECT_GT(h.circle, 21);
        EXPECT_LT(h.circle, 24);
        EXPECT_GT(h.stopMetres, c.stopMin);
        EXPECT_LT(h.stopMetres, c.stopMax);
    }
}

// The first frame a steering key is down already turns the wheels; and backing up at a walking pace,
// the accelerator first brakes the bus to a stop, with no more metres backwards than a couple, and only
// then drives it forward.
TEST(BusHandling, AnswersAtOnceAndUpWhileBackingBrakesFirst) {
    {
        Road r;
        Input::setKey(Key::Right, true);
        r.seconds(2.0 / 60);
        EXPECT_GT(r.vc->steerAngle(), 1) << "no answer in two frames";
    }
    Road r;
    Input::setKey(Key::Down, true);
    r.seconds(8);
    EXPECT_TRUE(r.vc->reversing());
    EXPECT_LT(r.vc->speedKmh(), -5);
    EXPECT_GE(r.vc->speedKmh(), -6.5f) << "faster than a walk";
    Input::setKey(Key::Down, false);
    Input::setKey(Key::Up, true);
    const float z0 = r.bus->position().z;
    float lowest = z0, lastSpeed = r.vc->speedKmh();
    bool forwardBeforeStopping = false;
    for (int i = 0; i < 240; ++i) {
        r.w.frame(0);
        lowest = std::min(lowest, r.bus->position().z);
        if (r.vc->speedKmh() > lastSpeed + 3 && lastSpeed < -0.5f) forwardBeforeStopping = true;
        lastSpeed = r.vc->speedKmh();
    }
    EXPECT_FALSE(forwardBeforeStopping);
    EXPECT_GT(lowest, z0 - 1.5f) << "rolled on backwards";
    EXPECT_GT(r.vc->speedKmh(), 5) << "then drives forward";
}

TEST(BusWheels, RaysPassThroughTriggerVolumesAndTheBusItself) {
    Road r;
    // A stop's bay: a trigger box round the bus's wheels.
    Object* bay = r.w.createObject("Bay");
    bay->setPosition({0, 0.5f, 0});
    auto* t = r.w.addComponent<BoxCollider>(bay);
    t->setSize({4, 1.2f, 14});
    t->setTrigger(true);
    // And a trigger of its own under the door, carried by the bus.
    Object* door = r.w.createObject("BoardingTrigger", r.bus);
    door->setLocalPosition({1.75f, 0.6f, 4});
    auto* dt = r.w.addComponent<BoxCollider>(door);
    dt->setSize({1.5f, 1.2f, 1.8f});
    dt->setTrigger(true);
    r.seconds(5);
    EXPECT_NEAR(r.bus->position().y, 0, 0.02f);
    EXPECT_EQ(r.vc->wheelsOnGround(), 4);
}

TEST(BusPlacedByCode, StandsStillWhereItIsPutAndCountsTheMove) {
    Road r;
    r.speedUpTo(40);
    r.body->setDrag(5);  // as a stop sequence does
    const std::uint64_t before = r.vc->teleports();
    r.bus->setPosition({50, 0, 80});
    r.bus->setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    r.w.frame(0);
    EXPECT_EQ(r.vc->teleports(), before + 1);
    EXPECT_NEAR(glm::length(r.body->velocity()), 0, 0.2f);
    r.seconds(3);
    const glm::vec3 p = r.bus->position();
    EXPECT_NEAR(p.x, 50, 0.05f);
    EXPECT_NEAR(p.y, 0, 0.05f);
    EXPECT_NEAR(p.z, 80, 0.05f);
    EXPECT_NEAR(r.yawDegrees(), 90, 0.5f);
    EXPECT_EQ(r.vc->teleports(), before + 1);
}

// The stop sequences hide the on-screen controls and set the bus's drag to 5: with them hidden,
// nothing the player does drives, and the drag brings the bus to a stop.
TEST(BusControls, HiddenControlsCutEveryInput) {
    Road r;
    r.speedUpTo(30);
    Input::setKey(Key::Up, true);
    const float before = r.vc->speedKmh();
    r.controls->object()->setActive(false);
    r.seconds(2);
    EXPECT_LT(r.vc->speedKmh(), before - 0.3f);  // coasting, not driven
    r.body->setDrag(5);
    r.seconds(2);
    EXPECT_NEAR(r.vc->speedKmh(), 0, 0.5f);
    r.body->setDrag(0);
    r.controls->object()->setActive(true);
    r.seconds(2);
    EXPECT_GT(r.vc->speedKmh(), 5);
}

TEST(BusControls, NotControllableIgnoresTheDriver) {
    Road r;
    r.vc->controllable = false;
    Input::setKey(Key::Up, true);
    r.seconds(3);
    EXPECT_NEAR(r.vc->speedKmh(), 0, 0.5f);
}

// Each scheme shows its own widgets; the choice outlives the scene's objects.
TEST(ControlSchemes, EachShowsItsGroupAndTheChoiceIsKept) {
    Road r;
    Object* ui = r.controls->object();
    const char* names[] = {"Buttons", "Pedals", "Tilt", "Wheel", "Joystick"};
    Object* groups[5];
    for (int i = 0; i < 5; ++i) groups[i] = r.w.createObject(names[i], ui);
    r.controls->buttonsGroup = ObjectRef(groups[0]);
    r.controls->pedalsGroup = ObjectRef(groups[1]);
    r.controls->tiltGroup = ObjectRef(groups[2]);
    r.controls->wheelGroup = ObjectRef(groups[3]);
    r.controls->joystickGroup = ObjectRef(groups[4]);
    struct Case {
        int scheme;
        bool shown[5];
    };
    const Case cases[] = {{0, {true, true, false, false, false}},
                          {1, {false, true, true, false, false}},
                          {2, {false, true, false, true, false}},
                          {3, {false, false, false, false, true}},
                          {7, {false, false, false, false, true}}};  // out of range: unchanged
    for (const Case& c : cases) {
        ASSERT_TRUE(callOperation(*r.controls, "SetScheme", c.scheme));
        r.w.frame(0);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(groups[i]->activeSelf(), c.shown[i]) << c.scheme << " " << names[i];
    }
    EXPECT_EQ(VehicleInput::scheme(), ControlScheme::Joystick);
}

TEST(ControlSchemes, TiltSteersOnlyInTheTiltScheme) {
    for (int scheme : {0, 1}) {
        Road r;
        VehicleInput::setScheme(scheme);
        Input::setTilt(0.5f);
        r.w.frame(0);
        EXPECT_FLOAT_EQ(r.controls->last().steer, scheme == 1 ? 0.5f : 0.0f);
    }
}

// The pointer turns the steering wheel round its centre and pushes the joystick's knob about its base,
// both on the reference canvas (a 1280 x 720 window here).
TEST(ControlSchemes, ThePointerTurnsTheWheelAndPushesTheStick) {
    Road r;
    Input::setScreenSize({1280, 720});
    Object* ui = r.controls->object();
    auto place = [&](const char* name, Object* parent, glm::vec4 rect) {
        Object* o = r.w.createObject(name, parent);
        auto* u = r.w.addComponent<UiRect>(o);
        u->setAnchors({0, 0, 0, 0});
        u->setOffsets(rect);
        return u;
    };
    r.controls->steeringWheel = Ref<UiRect>(place("SteeringWheel", ui, {100, 100, 300, 300}));
    UiRect* base = place("Base", ui, {900, 100, 1100, 300});
    r.controls->stick = Ref<UiRect>(place("Stick", base->object(), {-35, -35, 35, 35}));
    // Canvas points to window pixels (origin top left).
    auto pointer = [&](glm::vec2 canvas, bool down) {
        Input::beginFrame();
        Input::setPointer({canvas.x, kReferenceHeight - canvas.y}, down);
        r.w.frame(0);
    };

    VehicleInput::setScheme(2);
    pointer({300, 200}, true);  // grab the rim right of the centre (200, 200)
    pointer({200, 100}, true);  // a quarter turn clockwise: half of the 180 degrees to full lock
    EXPECT_NEAR(r.controls->wheelAngle(), 90, 0.5f);
    EXPECT_NEAR(r.controls->last().steer, 0.5f, 0.01f);
    pointer({100, 200}, true);  // and on, past full lock
    pointer({200, 300}, true);
    EXPECT_NEAR(r.controls->last().steer, 1, 1e-4f);
    pointer({200, 300}, false);  // let go: it turns back by itself
    for (int i = 0; i < 40; ++i) pointer({200, 300}, false);
    EXPECT_NEAR(r.controls->last().steer, 0, 1e-4f);

    VehicleInput::setScheme(3);
    pointer({1000, 200}, true);  // the centre of the base
    pointer({1050, 280}, true);
    EXPECT_NEAR(r.controls->last().steer, 0.5f, 0.01f);
    EXPECT_NEAR(r.controls->last().throttle, 0.8f, 0.01f);
    EXPECT_EQ(r.controls->last().brake, 0);
    EXPECT_EQ(r.controls->stick->offsets(), glm::vec4(15, 45, 85, 115));  // the knob follows
    pointer({1000, 120}, true);
    EXPECT_NEAR(r.controls->last().brake, 0.8f, 0.01f);
    pointer({1000, 120}, false);
    EXPECT_EQ(r.controls->last().brake, 0);
    EXPECT_EQ(r.controls->stick->offsets(), glm::vec4(-35, -35, 35, 35));
}

// Scene data: the bus's tuning refuses values that would break its physics, where they are written.
TEST(BusSceneFields, AcceptOrExplain) {
    class Collect : public BindContext {
    public:
        std::vector<std::string> errors;
        Object* resolveObject(const std::string&) override { return nullptr; }
        Asset* resolveAsset(const std::string&, const std::string&) override { return nullptr; }
        void error(const std::string& reason) override { errors.push_back(reason); }
    };
    Road r;
    struct Case {
        const char* field;
        const char* json;
        const char* error;  // null: accepted
    };
    const Case cases[] = {
        {"wheelRadius", "0.45", nullptr},
        {"wheelRadius", "0", "expected a number above 0"},
        {"suspensionStiffness", "-5", "expected a number above 0"},
        {"brakeForce", "-1", "expected a number not below 0"},
        {"maxSteerAngle", "\"wide\"", "expected a number not below 0"},
        {"rollingResistance", "-0.01", "expected a number not below 0"},
        {"engineBraking", "0.08", nullptr},
        {"highSpeedKmh", "0", "expected a number above 0"},
        {"wheelPositions", "[[1, 0.5, 4]]", nullptr},
        {"wheels", "[\"./Nowhere\"]", "no object \"./Nowhere\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.json);
        Collect ctx;
        const bool ok = r.vc->type()->field(c.field)->set(r.vc, nlohmann::json::parse(c.json), ctx);
        EXPECT_EQ(ok, c.error == nullptr);
        if (c.error) {
            ASSERT_EQ(ctx.errors.size(), 1u);
            EXPECT_EQ(ctx.errors[0], c.error);
        }
    }
}

// ---- the chase camera ------------------------------------------------------------------------------

glm::vec2 ground(glm::vec3 p) {
    return {p.x, p.z};
}

// The Road's bus with a chase camera on its defaults.
struct Chase : Road {
    Object* cam;
    VehicleCamera* chase;
    Chase() {
        cam = w.createObject("rcc_cam");
        chase = w.addComponent<VehicleCamera>(cam);
        chase->target = ObjectRef(bus);
    }
    // Where the camera should be with the bus standing (or just put) where it is.
    glm::vec3 home() const {
        const glm::vec3 f = bus->forward();
        const glm::vec3 back = -glm::normalize(glm::vec3(f.x, 0, f.z));
        return bus->position() + back * chase->distance + glm::vec3(0, chase->height, 0);
    }
    // Degrees below the middle of the picture at which the camera sees a point (negative: above).
    float below(glm::vec3 p) const {
        const glm::vec3 to = glm::normalize(p - cam->position());
        const glm::vec3 look = cam->rotation() * glm::vec3(0, 0, 1);
        return glm::degrees(std::asin(glm::clamp(look.y, -1.0f, 1.0f)) -
                            std::asin(glm::clamp(to.y, -1.0f, 1.0f)));
    }
    // Metres right of the bus's heading line (negative: left).
    float rightOf(glm::vec3 p) const {
        const glm::vec3 f = bus->forward(), d = p - bus->position();
        return f.z * d.x - f.x * d.z;
    }
    Object* block(const char* name, glm::vec3 at, glm::vec3 size, bool trigger = false) {
        Object* o = w.createObject(name);
        o->setPosition(at);
        auto* c = w.addComponent<BoxCollider>(o);
        c->setSize(size);
        c->setTrigger(trigger);
        return o;
    }
    // Whether the camera is well short of the reach it has without walls.
    bool pulledIn() const {
        const glm::vec3 pivot = bus->position() + glm::vec3(0, chase->pivotHeight, 0);
        const float reach = glm::length(glm::vec2(chase->distance, chase->height - chase->pivotHeight));
        return glm::distance(cam->position(), pivot) < 0.8f * reach;
    }
    // How deep the camera is inside the (unturned) box, in metres; negative: how far outside it.
    float into(const Object& box) const {
        const glm::vec3 half = box.getComponent<BoxCollider>()->size() / 2.0f;
        const glm::vec3 d = glm::abs(cam->position() - box.position()) - half;
        const glm::vec3 out = glm::max(d, glm::vec3(0));
        return glm::length(out) > 0 ? -glm::length(out) : -std::max({d.x, d.y, d.z});
    }
};

// At the start, the bus stands in the lower half of the picture and the road beyond it shows above
// its roof: the camera is high behind it and looks at the road well ahead.
TEST(ChaseCamera, ShowsTheRoadAheadAboveTheBus) {
    Chase c;
    c.w.frame(0);
    EXPECT_NEAR(glm::distance(c.cam->position(), c.home()), 0, 0.01f);
    EXPECT_NEAR(glm::distance(c.chase->lookPoint(), glm::vec3(0, 0, c.chase->lookAhead)), 0, 0.01f);
    const float halfView = 30;  // degrees: a camera's default field of view is 60 degrees high
    const float roofFront = c.below({0, 3.2f, 6}), rearBumper = c.below({0, 0.3f, -6});
    EXPECT_GT(roofFront, 0) << "the bus reaches above the middle of the picture";
    EXPECT_LT(rearBumper, halfView) << "the bus's back is cut off";
    // The road 15 m and 45 m beyond the bus's front is in the picture, above its roof.
    for (float ahead : {21.0f, 51.0f}) {
        EXPECT_LT(c.below({0, 0, ahead}), roofFront - 1) << ahead;
        EXPECT_GT(c.below({0, 0, ahead}), -halfView) << ahead;
    }
}

// The camera is never inside a solid: on every frame it keeps out of every block by most of its
// clearance. A wall between the bus and the camera's place, with the bus pulling away from it or
// backing up to it; a trigger volume there blocks nothing.
TEST(ChaseCamera, NeverEndsInsideAWallBetweenTheBusAndItsPlace) {
    struct Case {
        const char* name;
        float wallZ;  // a wall across the road behind the bus, 12 m high
        bool trigger;
        Key key;      // held from the start
        bool pulled;  // whether the camera had to come in
    };
    const Case cases[] = {
        {"a wall behind the bus", -11, false, Key::Up, true},
        {"backing up to a wall", -14, false, Key::Down, true},
        {"a trigger behind the bus", -11, true, Key::Up, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Chase c;
        Object* wall = c.block("Wall", {0, 6, k.wallZ}, {30, 12, 1}, k.trigger);
        Input::setKey(k.key, true);
        float worst = -1e9f;
        bool pulled = false;
        for (int i = 0; i < 8 * 60; ++i) {
            c.w.frame(0);
            worst = std::max(worst, c.into(*wall));
            pulled = pulled || c.pulledIn();
        }
        if (!k.trigger) {
            EXPECT_LT(worst, -0.8f * c.chase->clearance) << "the camera went into the wall";
        }
        EXPECT_EQ(pulled, k.pulled);
    }
}

// Round a full-lock turn the camera swings wide; pillars standing where it rode on a first run, clear
// of the bus's own path, must not catch it on a second.
TEST(ChaseCamera, NeverEndsInsidePillarsWhereItWouldSwingRoundATurn) {
    auto drive = [](Chase& c, auto&& each) {
        // A lazy camera round a wide turn: it lags far out to the side of the bus's path.
        c.chase->headingSmoothing = 3;
        c.vc->maxSteerAngle.value = 35;
        c.vc->topSpeed = 15;
        Input::setKey(Key::Up, true);
        Input::setKey(Key::Right, true);
        for (int i = 0; i < 14 * 60; ++i) {
            c.w.frame(0);
            each(i);
        }
        Input::reset();
    };
    std::vector<glm::vec2> rode, busPath;
    {
        Chase dry;
        drive(dry, [&](int i) {
            if (i % 30 == 0) rode.push_back(ground(dry.cam->position()));
            busPath.push_back(ground(dry.bus->position()));
        });
    }
    Chase c;
    std::vector<Object*> pillars;
    for (glm::vec2 p : rode) {
        // Clear of the bus: its half diagonal and the pillar's.
        bool clear = true;
        for (glm::vec2 b : busPath) clear = clear && glm::distance(p, b) > 6.2f + 1.5f;
        if (clear) pillars.push_back(c.block("Pillar", {p.x, 6, p.y}, {2, 12, 2}));
    }
    ASSERT_GE(pillars.size(), 6u);
    float worst = -1e9f;
    bool pulled = false;
    drive(c, [&](int) {
        for (Object* p : pillars) worst = std::max(worst, c.into(*p));
        pulled = pulled || c.pulledIn();
    });
    EXPECT_LT(worst, -0.8f * c.chase->clearance) << "the camera went into a pillar";
    EXPECT_TRUE(pulled);
    EXPECT_GT(c.bus->position().z, -100) << "the bus hit nothing and went round";
    EXPECT_GT(std::abs(c.yawDegrees()), 90);
}

// Turning, the camera looks into the turn: the point it looks at swings a few metres towards where
// the bus is heading, and back to straight ahead when it drives straight on.
TEST(ChaseCamera, LooksIntoTheTurn) {
    struct Case {
        const char* name;
        std::optional<Key> key;
        float minRight, maxRight;  // metres the look point is right of the bus's heading line
    };
    const Case cases[] = {
        {"turning right", Key::Right, 3, 15},
        {"turning left", Key::Left, -15, -3},
        {"straight on", std::nullopt, -0.3f, 0.3f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Chase c;
        c.vc->topSpeed = 20;
        c.speedUpTo(19.5f);
        Input::setKey(Key::Up, true);
        if (k.key) Input::setKey(*k.key, true);
        c.seconds(3);
        const float right = c.rightOf(c.chase->lookPoint());
        EXPECT_GT(right, k.minRight);
        EXPECT_LT(right, k.maxRight);
    }
}

// Round a corner at full lock the camera stays right behind the bus, so the player reads which way its
// nose points: never more than a few degrees off the line through the bus's length.
TEST(ChaseCamera, StaysBehindTheNoseRoundACorner) {
    Chase c;
    c.vc->topSpeed = 18;
    c.speedUpTo(17.5f);
    Input::setKey(Key::Up, true);
    Input::setKey(Key::Left, true);
    float worst = 0;
    for (int i = 0; i < 4 * 60; ++i) {
        c.w.frame(0);
        const glm::vec3 f = c.bus->forward(), behind = c.bus->position() - c.cam->position();
        const float off = glm::degrees(std::acos(std::clamp(
            glm::dot(glm::normalize(glm::vec2(f.x, f.z)), glm::normalize(glm::vec2(behind.x, behind.z))),
            -1.0f, 1.0f)));
        worst = std::max(worst, off);
    }
    EXPECT_GT(std::abs(c.yawDegrees()), 90) << "the bus did not turn the corner";
    EXPECT_LT(worst, 8);
}

// Backing up, the camera stays behind the bus's nose (it does not swing round to look the way the bus
// goes), and braking hard it neither bobs nor pitches with the body on its springs.
TEST(ChaseCamera, StaysSteadyBackingUpAndBraking) {
    Chase c;
    Input::setKey(Key::Down, true);
    Input::setKey(Key::Left, true);
    for (int i = 0; i < 6 * 60; ++i) {
        c.w.frame(0);
        const glm::vec3 look = c.cam->rotation() * glm::vec3(0, 0, 1);
        const glm::vec3 f = c.bus->forward();
        ASSERT_GT(glm::dot(glm::normalize(glm::vec2(look.x, look.z)), glm::normalize(glm::vec2(f.x, f.z))),
                  0.8f)
            << "frame " << i;
    }
    EXPECT_LT(c.vc->speedKmh(), -5);
    Input::reset();

    c.speedUpTo(40);
    c.seconds(2);  // coasting: the camera catches up
    Input::setKey(Key::Down, true);
    float lowest = 1e9f, highest = -1e9f, pitchStep = 0;
    float pitch = (c.cam->rotation() * glm::vec3(0, 0, 1)).y;
    while (c.vc->speedKmh() > 0.5f) {
        c.w.frame(0);
        const float now = (c.cam->rotation() * glm::vec3(0, 0, 1)).y;
        pitchStep = std::max(pitchStep, std::abs(now - pitch));
        pitch = now;
        lowest = std::min(lowest, c.cam->position().y);
        highest = std::max(highest, c.cam->position().y);
    }
    EXPECT_NEAR(c.vc->speedKmh(), 0, 0.5f);
    EXPECT_LT(highest - lowest, 0.05f);
    EXPECT_LT(pitchStep, 0.002f);
}

// Smoothed while driving, but in its place at once when shown and when code put the bus somewhere.
TEST(ChaseCamera, FollowsSmoothlyAndJumpsWhenShownOrAfterThePlacing) {
    Chase c;
    c.w.frame(0);
    c.speedUpTo(40);
    // Lagging behind its place while the bus pulls away, never in front of the bus.
    EXPECT_LT(c.cam->position().z, c.home().z - 1);
    EXPECT_GT(c.cam->position().z, c.home().z - 10);

    struct Case {
        const char* name;
        bool hidden;  // the camera hidden while the bus is moved, else the bus put somewhere by code
    };
    for (const Case& k : {Case{"placed by code", false}, Case{"shown again", true}}) {
        SCOPED_TRACE(k.name);
        if (k.hidden) {
            c.cam->setActive(false);
            Input::setKey(Key::Right, true);
            c.seconds(3);  // on its wheels, no placing
            Input::setKey(Key::Right, false);
            c.cam->setActive(true);
        } else {
            c.bus->setPosition({100, 0, 0});
            c.bus->setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
            c.w.frame(0);
        }
        c.w.frame(0);
        EXPECT_NEAR(glm::distance(c.cam->position(), c.home()), 0, 0.3f);
        const glm::vec3 look = c.cam->rotation() * glm::vec3(0, 0, 1), f = c.bus->forward();
        EXPECT_GT(glm::dot(glm::normalize(glm::vec2(look.x, look.z)), glm::normalize(glm::vec2(f.x, f.z))),
                  0.99f);
    }
}

}  // namespace
}  // namespace kb
