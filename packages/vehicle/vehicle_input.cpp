#include "packages/vehicle/vehicle_input.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/field_json.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/input.hpp"
#include "engine/ui/ui_system.hpp"

namespace kb {

ControlScheme VehicleInput::scheme_ = ControlScheme::Buttons;

namespace {

// Window pixels (origin top left) to the reference canvas (origin bottom left).
glm::vec2 toCanvas(glm::vec2 p) {
    const glm::vec2 screen = glm::max(glm::vec2(Input::screenSize()), glm::vec2(1));
    return {p.x * kReferenceWidth / screen.x, (screen.y - p.y) * kReferenceHeight / screen.y};
}

bool inside(const glm::vec4& r, glm::vec2 p) {
    return p.x >= r.x && p.x <= r.z && p.y >= r.y && p.y <= r.w;
}

const UiRect* rectOf(const Component& c) {
    return c.object() ? c.object()->getComponent<UiRect>() : nullptr;
}

// A pointer or a touch is down over the widget.
[[maybe_unused]] bool touched(const Component& c) {
    const UiRect* r = rectOf(c);
    if (!r) return false;
    const glm::vec4 box = r->canvasRect();
    if (Input::pointerHeld() && inside(box, toCanvas(Input::pointer()))) return true;
    for (const Touch& t : Input::touches())
        if (!t.ended && inside(box, toCanvas(t.position))) return true;
    return false;
}

// The UI marks the buttons a finger is on; without that, the pointer over the button counts.
template <class B>
bool heldNow(const B& b) {
    if constexpr (requires { b.held(); }) {
        return b.held();
    } else {
        return b.interactable() && b.isActiveAndEnabled() && touched(b);
    }
}

bool held(const Ref<Button>& b) {
    const Button* p = b.get();
    return p && heldNow(*p);
}

float wrapDegrees(float a) {
    while (a > 180) a -= 360;
    while (a < -180) a += 360;
    return a;
}

void show(const ObjectRef& o, bool on) {
    if (Object* p = o.get(); p && p->activeSelf() != on) p->setActive(on);
}

}  // namespace

void VehicleInput::describe(Describer<VehicleInput>& d) {
    d.field("vehicle", &VehicleInput::vehicle);
    d.field("steerLeft", &VehicleInput::steerLeft);
    d.field("steerRight", &VehicleInput::steerRight);
    d.field("accelerate", &VehicleInput::accelerate);
    d.field("brake", &VehicleInput::brake);
    d.field("buttonsGroup", &VehicleInput::buttonsGroup);
    d.field("pedalsGroup", &VehicleInput::pedalsGroup);
    d.field("tiltGroup", &VehicleInput::tiltGroup);
    d.field("wheelGroup", &VehicleInput::wheelGroup);
    d.field("joystickGroup", &VehicleInput::joystickGroup);
    d.field("steeringWheel", &VehicleInput::steeringWheel);
    d.field("stick", &VehicleInput::stick);
    d.field("steerRamp", &VehicleInput::steerRamp);
    d.field("steerReturn", &VehicleInput::steerReturn);
    d.field("wheelLock", &VehicleInput::wheelLock);
    d.field("wheelReturn", &VehicleInput::wheelReturn);
    d.operation("SetScheme", &VehicleInput::SetScheme);
}

void VehicleInput::setScheme(int s) {
    if (s >= 0 && s <= 3) scheme_ = static_cast<ControlScheme>(s);
}

void VehicleInput::onEnable() {
    showScheme();
}

void VehicleInput::onDisable() {
    // Hidden controls drive nothing: the bus coasts to a stop under its brakes.
    last_ = DriverInput{};
    keySteer_ = 0;
    wheelGrabbed_ = stickGrabbed_ = false;
    if (VehicleController* v = vehicle.get()) v->setDriverInput(last_);
}

void VehicleInput::showScheme() {
    shown_ = scheme_;
    // A player with a game controller in hand needs none of the on-screen controls.
    const bool onScreen = !Input::controllerInUse();
    show(buttonsGroup, onScreen && shown_ == ControlScheme::Buttons);
    show(pedalsGroup, onScreen && shown_ != ControlScheme::Joystick);
    show(tiltGroup, onScreen && shown_ == ControlScheme::Tilt);
    show(wheelGroup, onScreen && shown_ == ControlScheme::SteeringWheel);
    show(joystickGroup, onScreen && shown_ == ControlScheme::Joystick);
}

float VehicleInput::readWheel(float dt) {
    const UiRect* r = steeringWheel.get();
    if (!r || !r->isActiveAndEnabled()) {
        wheelGrabbed_ = false;
        return 0;
    }
    const glm::vec4 box = r->canvasRect();
    const glm::vec2 centre{(box.x + box.z) / 2, (box.y + box.w) / 2};
    const glm::vec2 p = toCanvas(Input::pointer());
    const float lock = std::max(wheelLock, 1.0f);
    if (Input::pointerPressed() && inside(box, p)) {
        wheelGrabbed_ = true;
        grabAngle_ = glm::degrees(std::atan2(p.y - centre.y, p.x - centre.x));
    }
    if (wheelGrabbed_ && Input::pointerHeld()) {
        // Turning clockwise on screen steers right; the change is followed frame to frame, so the
        // wheel can be wound past half a turn.
        const float now = glm::degrees(std::atan2(p.y - centre.y, p.x - centre.x));
        if (glm::length(p - centre) > 4) wheelAngle_ -= wrapDegrees(now - grabAngle_);
        grabAngle_ = now;
    } else {
        wheelGrabbed_ = false;
        const float back = std::max(wheelReturn, 0.0f) * dt;
        wheelAngle_ -= std::clamp(wheelAngle_, -back, back);
    }
    wheelAngle_ = std::clamp(wheelAngle_, -lock, lock);
    steeringWheel->object()->setLocalRotation(glm::angleAxis(glm::radians(-wheelAngle_), glm::vec3(0, 0, 1)));
    return wheelAngle_ / lock;
}

float VehicleInput::rampKeys(float pressed, float dt) {
    // Held, a key winds the steering on towards full lock; let go (or the other way pressed), it
    // first comes back towards the centre at the return rate.
    const float on = dt / std::max(steerRamp.value, 1e-3f), back = dt / std::max(steerReturn.value, 1e-3f);
    if (pressed != 0 && pressed * keySteer_ >= 0)
        keySteer_ += std::clamp(pressed - keySteer_, -on, on);
    else
        keySteer_ -= std::clamp(keySteer_, -back, back);
    return keySteer_;
}

glm::vec2 VehicleInput::readStick() {
    UiRect* knob = stick.get();
    Object* baseObject = knob ? knob->object()->parent() : nullptr;
    const UiRect* base = baseObject ? baseObject->getComponent<UiRect>() : nullptr;
    if (!knob || !base || !knob->isActiveAndEnabled()) {
        stickGrabbed_ = false;
        return {0, 0};
    }
    if (!stickRestKnown_) {
        stickRest_ = knob->offsets();
        stickRestKnown_ = true;
    }
    const glm::vec4 box = base->canvasRect();
    const glm::vec2 centre{(box.x + box.z) / 2, (box.y + box.w) / 2};
    const glm::vec2 half = glm::max(glm::vec2(box.z - box.x, box.w - box.y) / 2.0f, glm::vec2(1));
    const glm::vec2 p = toCanvas(Input::pointer());
    if (Input::pointerPressed() && inside(box, p)) stickGrabbed_ = true;
    if (!Input::pointerHeld()) stickGrabbed_ = false;
    glm::vec2 at{0, 0};
    if (stickGrabbed_) {
        at = (p - centre) / half;
        if (glm::length(at) > 1) at = glm::normalize(at);
    }
    knob->setOffsets(stickRest_ + glm::vec4(at * half, at * half));
    return at;
}

void VehicleInput::update() {
    showScheme();
    const float dt = static_cast<float>(world()->clock().deltaTime());
    // While the bus is being driven the arrow keys (a controller's d-pad) steer it, and do not move
    // the keyboard's focus between the buttons; a paused game gives them back to the buttons.
    if (world()->clock().timeScale() > 0)
        if (auto* ui = world()->findSystem<UiSystem>()) ui->keepArrows();

    DriverInput in;
    // Keyboard: arrows or WASD, space for the handbrake; a controller's stick and triggers.
    float pressed = 0;  // the steering keys and buttons: -1 left, +1 right, 0 neither or both
    if (Input::held(Key::Left) || Input::held(Key::A)) pressed -= 1;
    if (Input::held(Key::Right) || Input::held(Key::D)) pressed += 1;
    if (Input::held(Key::Up) || Input::held(Key::W)) in.throttle = 1;
    if (Input::held(Key::Down) || Input::held(Key::S)) in.brake = 1;
    in.handbrake = Input::held(Key::Space);
    in.steer += Input::axis(0);
    in.throttle = std::max(in.throttle, Input::axis(2));
    in.brake = std::max(in.brake, -Input::axis(2));

    // The on-screen scheme.
    if (shown_ != ControlScheme::Joystick) {
        if (held(accelerate)) in.throttle = 1;
        if (held(brake)) in.brake = 1;
    }
    switch (shown_) {
        case ControlScheme::Buttons:
            if (held(steerLeft)) pressed -= 1;
            if (held(steerRight)) pressed += 1;
            break;
        case ControlScheme::Tilt:
            in.steer += Input::tilt();
            break;
        case ControlScheme::SteeringWheel:
            in.steer += readWheel(dt);
            break;
        case ControlScheme::Joystick: {
            const glm::vec2 s = readStick();
            in.steer += s.x;
            in.throttle = std::max(in.throttle, s.y);
            in.brake = std::max(in.brake, -s.y);
            break;
        }
    }
    in.steer = std::clamp(in.steer + rampKeys(std::clamp(pressed, -1.0f, 1.0f), dt), -1.0f, 1.0f);
    in.throttle = std::clamp(in.throttle, 0.0f, 1.0f);
    in.brake = std::clamp(in.brake, 0.0f, 1.0f);
    last_ = in;
    if (VehicleController* v = vehicle.get()) v->setDriverInput(in);
}

nlohmann::json VehicleInput::state() const {
    return {{"scheme", static_cast<int>(scheme_)}, {"steer", last_.steer},
            {"throttle", last_.throttle},          {"brake", last_.brake},
            {"wheelAngle", wheelAngle_},           {"keySteer", keySteer_}};
}

}  // namespace kb
