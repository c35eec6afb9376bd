#pragma once
// The driver's controls: the keyboard, a game controller and the on-screen control scheme, read the
// same way every frame and handed to the bus as one DriverInput. It lives on the on-screen controls
// object, so hiding that object (as the stop sequences do) takes the bus out of the player's hands.
#include "engine/core/meta.hpp"
#include "engine/core/shown_state.hpp"
#include "engine/physics/fields.hpp"
#include "engine/ui/widgets.hpp"
#include "packages/vehicle/vehicle_controller.hpp"

namespace kb {

// The on-screen control schemes. The choice is the player's, kept for the whole run, not per scene.
enum class ControlScheme { Buttons = 0, Tilt = 1, SteeringWheel = 2, Joystick = 3 };

class VehicleInput : public Behaviour, public Inspectable {
public:
    static void describe(Describer<VehicleInput>& d);

    // The scheme in use; values outside 0 to 3 are ignored.
    static ControlScheme scheme() { return scheme_; }
    static void setScheme(int s);

    Ref<VehicleController> vehicle;
    // Buttons scheme (and the pedals of the tilt and steering-wheel schemes): held state drives.
    Ref<Button> steerLeft, steerRight, accelerate, brake;
    // The groups shown for each scheme; a null group is simply not shown.
    ObjectRef buttonsGroup;     // the two steering buttons
    ObjectRef pedalsGroup;      // accelerate and brake, shown with every scheme but the joystick
    ObjectRef tiltGroup;        // a hint for tilting, if the scene has one
    ObjectRef wheelGroup;       // the steering wheel
    ObjectRef joystickGroup;    // the joystick's base
    Ref<UiRect> steeringWheel;  // turned by dragging round its centre
    Ref<UiRect> stick;          // the joystick's knob, dragged inside its base (its parent)
    // The steering keys and buttons wind the steering on while held: a tap is a small correction,
    // steerRamp seconds of holding reach full lock (quick enough to take a corner on the keys), and
    // let go it is back in the centre after steerReturn seconds from full lock. The steering wheel,
    // the stick and tilting steer at once.
    PositiveFloat steerRamp{0.35f};
    PositiveFloat steerReturn{0.25f};
    float wheelLock = 180;    // degrees the steering wheel turns to reach full lock
    float wheelReturn = 360;  // degrees per second it turns back when let go

    // Operation for buttons: the scheme by its number.
    void SetScheme(int s) { setScheme(s); }

    void onEnable() override;
    void onDisable() override;
    void update() override;
    nlohmann::json state()
        const override;  // {"scheme", "steer", "throttle", "brake", "wheelAngle", "keySteer"}

    // For tests and scripts: the input given to the bus this frame.
    const DriverInput& last() const { return last_; }
    float wheelAngle() const { return wheelAngle_; }

private:
    void showScheme();
    float readWheel(float dt);
    float rampKeys(float pressed, float dt);
    glm::vec2 readStick();

    static ControlScheme scheme_;
    ControlScheme shown_ = ControlScheme::Buttons;
    DriverInput last_;
    float keySteer_ = 0;  // where the held steering keys and buttons have wound the steering to
    // The pointer dragging the wheel or the stick: the angle it grabbed the wheel at.
    bool wheelGrabbed_ = false;
    float grabAngle_ = 0, grabWheel_ = 0, wheelAngle_ = 0;
    bool stickGrabbed_ = false;
    glm::vec4 stickRest_{0};
    bool stickRestKnown_ = false;
};

}  // namespace kb
