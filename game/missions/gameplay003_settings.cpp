// The city controller's settings panel and driving-screen extras; the work is shared with the snow
// controller in in_level_settings.cpp.
#include "engine/core/world.hpp"
#include "game/missions/gameplay003.hpp"
#include "game/missions/in_level_settings.hpp"
#include "game/missions/player003.hpp"
#include "packages/vehicle/vehicle_input.hpp"

namespace kb::game {

// The four scheme buttons differ only in the value they pass on.
void Gameplay003::Buttens() {
    in_level::chooseScheme(ControlScheme::Buttons);
}
void Gameplay003::Tilt() {
    in_level::chooseScheme(ControlScheme::Tilt);
}
void Gameplay003::Steering() {
    in_level::chooseScheme(ControlScheme::SteeringWheel);
}
// Despite its name this picks the joystick scheme and has nothing to do with the sliders of the
// settings panel.
void Gameplay003::Slider() {
    in_level::chooseScheme(ControlScheme::Joystick);
}
void Gameplay003::ButtonClick() {
    in_level::cycleScheme(clickCounter);
}
// The last argument names the array in the form the mission's error messages use, class and then
// field.
void Gameplay003::cameraAngels() {
    in_level::cycleCamera(Counter, clickCounter, CameraAngles, rcc_cam, "Gameplay003.CameraAngles");
}
// The other direction of start, which sets this slider from the vehicle's current sensitivity.
void Gameplay003::streeingSensity() {
    in_level::steeringFromSlider(SensitivitySlider);
}
void Gameplay003::LowQulity() {
    in_level::setQuality(*world(), 0);
}
void Gameplay003::MediumQulity() {
    in_level::setQuality(*world(), 1);
}
void Gameplay003::HighQulity() {
    in_level::setQuality(*world(), 2);
}
// Reads the same slider that start hands to showStoredSettings.
void Gameplay003::MusicControl() {
    in_level::musicFromSlider(*world(), MusicSlider);
}
void Gameplay003::SoundControl() {
    in_level::soundFromSlider(*world(), SoundSlider);
}
void Gameplay003::MusicOff() {
    in_level::musicOff(*world());
}
void Gameplay003::MusicON() {
    in_level::musicOn(*world());
}
// The door belongs to the stop handler, so it is reached through player.
void Gameplay003::DoorOpen() {
    in_level::openDoor(player->Door);
}
void Gameplay003::DoorClose() {
    in_level::closeDoor(player->Door);
}

}  // namespace kb::game
