/*
 * Moves each choice between the player, the system that uses it and its stored key; applyStored
 * repeats the trip at start.
 */
#include "game/state/player_settings.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/core/world.hpp"
#include "game/state/keys.hpp"
#include "packages/vehicle/vehicle_controller.hpp"
#include "packages/vehicle/vehicle_input.hpp"

namespace kb::game::settings {

void chooseScheme(int scheme) {
    VehicleInput::setScheme(scheme);
    // Stores what the input class reports after the call, so the key holds the scheme in force
    // rather than the raw argument.
    keys::Scheme.set(static_cast<int>(VehicleInput::scheme()));
}

void chooseSensitivity(float sensitivity) {
    VehicleController::setSteeringSensitivity(sensitivity);
    keys::Sensitivity.set(VehicleController::steeringSensitivity());
}

void chooseQuality(World& w, int level) {
    w.setQualityLevel(level);
    keys::Quality.set(w.qualityLevel());
}

void chooseMusic(World& w, float volume) {
    keys::Music.set(volume);
    // The bus gets the stored volume read back, the same value that applyStored will use.
    w.system<AudioSystem>().setBusVolume(Bus::Music, keys::Music.get());
}

void chooseSound(World& w, float volume) {
    keys::Sound.set(volume);
    w.system<AudioSystem>().setBusVolume(Bus::Effects, keys::Sound.get());
}

float music() {
    return keys::Music.exists() ? keys::Music.get() : kFirstMusic;
}

float sound() {
    return keys::Sound.exists() ? keys::Sound.get() : kFirstSound;
}

void applyStored(World& w) {
    // Without the exists() checks a missing key would overwrite a default; the volumes carry their
    // own fallback in music() and sound().
    if (keys::Scheme.exists()) VehicleInput::setScheme(keys::Scheme.get());
    if (keys::Sensitivity.exists()) VehicleController::setSteeringSensitivity(keys::Sensitivity.get());
    if (keys::Quality.exists()) w.setQualityLevel(keys::Quality.get());
    AudioSystem& audio = w.system<AudioSystem>();
    audio.setBusVolume(Bus::Music, music());
    audio.setBusVolume(Bus::Effects, sound());
}

}  // namespace kb::game::settings
