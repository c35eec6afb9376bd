#pragma once
// The player's settings that last: control scheme, steering sensitivity, graphics quality and the
// music and effects volumes. Each choice is stored the moment it is made (keys "Scheme",
// "Sensitivity", "Quality", "Music", "Sound") and applied again at every start, so a restart or
// another scene never puts back a default over what the player chose.
namespace kb {
class World;
}

namespace kb::game::settings {

// The effects volume of a first start, before the player has touched the slider.
inline constexpr float kFirstSound = 1.0f;
// The music volume of a first start.
inline constexpr float kFirstMusic = 0.6f;

void chooseScheme(int scheme);
void chooseSensitivity(float sensitivity);
void chooseQuality(World& w, int level);
// Store the volume and set its bus: every music source, or every effect, of the world.
void chooseMusic(World& w, float volume);
void chooseSound(World& w, float volume);

// The stored volumes; the first-start values while nothing is stored.
float music();
float sound();

// Puts every stored choice into force: the scheme and sensitivity of the vehicle package, the
// world's quality level and both sound buses. What was never chosen keeps its default.
void applyStored(World& w);

}  // namespace kb::game::settings
