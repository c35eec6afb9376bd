// The snow controller's settings panel and driving-screen extras; the work is shared with the city
// controller in in_level_settings.cpp.
#include "engine/core/world.hpp"
#include "game/missions/gameplaysnow004.hpp"
#include "game/missions/in_level_settings.hpp"
#include "game/missions/player004snow.hpp"
#include "packages/vehicle/vehicle_input.hpp"

namespace kb::game {

void GameplaySnow004::Buttens() {
    in_level::chooseScheme(ControlScheme::Buttons);
}
void GameplaySnow004::Tilt() {
    in_level::chooseScheme(ControlScheme::Tilt);
}
void GameplaySnow004::Steering() {
    in_level::chooseScheme(ControlScheme::SteeringWheel);
}
void GameplaySnow004::Slider() {
    in_level::chooseScheme(ControlScheme::Joystick);
}
// clickCounter holds the position the next press selects, not the scheme in force. With it at 0,
// pressing Tilt() and then this button selects tilt again.
void GameplaySnow004::ButtonClick() {
    in_level::cycleScheme(clickCounter);
}
// Counter is the step the next press takes: at 5 the press hides angle 4, shows rcc_cam again and
// wraps to 0.
void GameplaySnow004::cameraAngels() {
    in_level::cycleCamera(Counter, clickCounter, CameraAngles, rcc_cam, "GameplaySnow004.CameraAngles");
}
void GameplaySnow004::streeingSensity() {
    in_level::steeringFromSlider(SensitivitySlider);
}
// The level passed here is what SettingMark compares with its value, so the marks on the three
// buttons must use the same 0 to 2.
void GameplaySnow004::LowQulity() {
    in_level::setQuality(*world(), 0);
}
void GameplaySnow004::MediumQulity() {
    in_level::setQuality(*world(), 1);
}
void GameplaySnow004::HighQulity() {
    in_level::setQuality(*world(), 2);
}
void GameplaySnow004::MusicControl() {
    in_level::musicFromSlider(*world(), MusicSlider);
}
void GameplaySnow004::SoundControl() {
    in_level::soundFromSlider(*world(), SoundSlider);
}
void GameplaySnow004::MusicOff() {
    in_level::musicOff(*world());
}
void GameplaySnow004::MusicON() {
    in_level::musicOn(*world());
}
// Needs snow and its Door to be set. The opposite flag is cleared first, so this call never leaves
// both on.
void GameplaySnow004::DoorOpen() {
    in_level::openDoor(snow->Door);
}
void GameplaySnow004::DoorClose() {
    in_level::closeDoor(snow->Door);
}

}  // namespace kb::game
