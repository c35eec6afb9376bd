/*
 * Gives both campaigns their shared button handlers and their stop triggers. Each controller
 * operation forwards to the level flow or to an in_level helper, handing over the fields that
 * helper needs. On the stop side, a trigger's tag picks a stop number, and virtual calls let the
 * campaign supply the sequence that is started.
 */
#include "game/missions/campaign.hpp"

#include <array>
#include <string>

#include "engine/core/world.hpp"
#include "game/missions/in_level_settings.hpp"
#include "packages/vehicle/vehicle_input.hpp"

namespace kb::game {

void CampaignController::Pause() {
    pauseLevel();
}
void CampaignController::Resume() {
    resumeLevel();
}
void CampaignController::Restart() {
    restartLevel();
}
void CampaignController::Home() {
    goHome();
}

void CampaignController::Buttens() {
    in_level::chooseScheme(ControlScheme::Buttons);
}
void CampaignController::Tilt() {
    in_level::chooseScheme(ControlScheme::Tilt);
}
void CampaignController::Steering() {
    in_level::chooseScheme(ControlScheme::SteeringWheel);
}
void CampaignController::Slider() {
    in_level::chooseScheme(ControlScheme::Joystick);
}
void CampaignController::ButtonClick() {
    in_level::cycleScheme(clickCounter);
}
// clickCounter is also what ButtonClick passes to cycleScheme, so the camera button and the scheme
// button work with the same field.
void CampaignController::cameraAngels() {
    in_level::cycleCamera(Counter, clickCounter, CameraAngles, rcc_cam, field("CameraAngles").c_str());
}
void CampaignController::streeingSensity() {
    in_level::steeringFromSlider(SensitivitySlider);
}
void CampaignController::LowQulity() {
    in_level::setQuality(*world(), 0);
}
void CampaignController::MediumQulity() {
    in_level::setQuality(*world(), 1);
}
void CampaignController::HighQulity() {
    in_level::setQuality(*world(), 2);
}
void CampaignController::MusicControl() {
    in_level::musicFromSlider(*world(), MusicSlider);
}
void CampaignController::SoundControl() {
    in_level::soundFromSlider(*world(), SoundSlider);
}
void CampaignController::MusicOff() {
    in_level::musicOff(*world());
}
void CampaignController::MusicON() {
    in_level::musicOn(*world());
}
// busDoor is virtual and gives an empty handle unless the campaign overrides it.
void CampaignController::DoorOpen() {
    in_level::openDoor(busDoor());
}
void CampaignController::DoorClose() {
    in_level::closeDoor(busDoor());
}

// ---- stop handlers -------------------------------------------------------------------------------------

void CampaignStops::onTriggerBegin(Object& other) {
    // Stop numbers start at 1: "Pik3" asks pickUpAt(3), which leads to pickUp(3) unless a campaign
    // overrides it.
    for (int k = 1; k <= 10; ++k)
        if (other.compareTag("Pik" + std::to_string(k))) startSequence(pickUpAt(k));
    for (int k = 1; k <= 10; ++k)
        if (other.compareTag("Drop" + std::to_string(k))) startSequence(dropOff(k));
}

// Arrows and Parking go out as pointers into this handler, so a view must not outlive it.
StopView CampaignStops::stopView() const {
    return {.Arrows = &Arrows, .Parking = &Parking, .controls = controls, .Rcccam = Rcccam, .type = type_};
}

const std::vector<ObjectRef>& CampaignStops::walkers(int stop) const {
    using Walkers = std::vector<ObjectRef> CampaignStops::*;
    // The order is the mapping: stop 1 reads entry 0 (L1Char) and stop 10 reads entry 9 (L10Char).
    static constexpr std::array<Walkers, 10> kWalkers = {
        &CampaignStops::L1Char, &CampaignStops::L2Char, &CampaignStops::L3Char, &CampaignStops::L4Char,
        &CampaignStops::L5Char, &CampaignStops::L6Char, &CampaignStops::L7Char, &CampaignStops::L8Char,
        &CampaignStops::L9Char, &CampaignStops::L10Char};
    // at() throws std::out_of_range for a stop outside 1 to 10; stop 0 becomes a huge index after
    // the cast.
    return this->*kWalkers.at(static_cast<std::size_t>(stop - 1));
}

}  // namespace kb::game
