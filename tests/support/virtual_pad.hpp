#pragma once
// A game controller that the test holds: SDL's virtual joystick in the standard controller layout,
// plugged in when made and unplugged when it goes. Its moves reach the game as a real controller's
// do, through SDL's events, once the window polls them.
#include <SDL.h>

namespace kb::test {

class VirtualPad {
public:
    VirtualPad() {
        // SDL drops a controller's events while no window has the keyboard's focus, and a window on
        // the offscreen driver never has it.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
    }
    ~VirtualPad() { unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool plugged() const { return joystick_ != nullptr; }
    // -1 to 1 for a stick, 0 to 1 for a trigger.
    void axis(SDL_GameControllerAxis a, float value) {
        // SDL reads a trigger from the joystick's whole range: -32768 is let go, 32767 pressed in full.
        const bool trigger = a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        const float raw = trigger ? value * 65535 - 32768 : value * 32767;
        if (joystick_) SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(raw));
    }
    void button(SDL_GameControllerButton b, bool down) {
        if (joystick_) SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
    }
    void unplug() {
        if (joystick_) SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
        index_ = -1;
    }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

}  // namespace kb::test
