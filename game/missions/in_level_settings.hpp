#pragma once
// What the settings panel and the driving screen's extras do, shared by both mission controllers: the
// control-scheme buttons and their cycle, the camera-angle cycle, steering sensitivity, graphics
// quality, music and effects volume, music on and off, and the bus door buttons. Each controller's
// operations are one-line calls into these over its own fields.
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/meta.hpp"
#include "engine/ui/widgets.hpp"
#include "packages/vehicle/vehicle_input.hpp"

namespace kb {
class World;
}

namespace kb::game {

// Marks a settings button while its choice is the one in force: the button of the control scheme or
// graphics quality the player has (on both settings panels) shows `markedColor` instead of its own.
class SettingMark : public Behaviour {
public:
    static void describe(Describer<SettingMark>& d);

    std::string setting;  // "scheme" or "quality"
    int value = 0;        // the scheme (0 to 3) or quality level (0 to 2) of this button
    glm::vec4 markedColor{0.95f, 0.62f, 0.1f, 1};

    void start() override;
    void update() override;
    bool marked() const;

private:
    glm::vec4 ownColor_{1};
};

}  // namespace kb::game

namespace kb::game::in_level {

// The next step of the cycle button: tilt, buttons, steering wheel, then tilt again. The four direct
// scheme buttons do not move it.
void cycleScheme(int& clickCounter);

// The next of six views: the five fixed angles in turn, then the vehicle camera again. Reaching the
// third angle puts the scheme cycle back to its start.
void cycleCamera(int& counter, int& clickCounter, const std::vector<ObjectRef>& angles,
                 const ObjectRef& rccCam, const char* field);

// The player's scheme, kept for later starts.
void chooseScheme(ControlScheme scheme);

// The bus's steering sensitivity (the run's one setting) := the slider's value.
void steeringFromSlider(const Ref<Slider>& slider);

// Graphics quality 0 (cheapest) to 2.
void setQuality(World& w, int level);

// "Music" := the slider's value, then every music source (the music object included) plays at it.
void musicFromSlider(World& w, const Ref<Slider>& slider);
// "Sound" := the slider's value, then every effect (the level's `Sound` among them) plays at it.
void soundFromSlider(World& w, const Ref<Slider>& slider);
// At the start of a level: the stored choices in force, and the volume sliders showing them.
void showStoredSettings(World& w, const Ref<Slider>& musicSlider, const Ref<Slider>& soundSlider);
void musicOff(World& w);
void musicOn(World& w);

// The bus door: "close" off then "open" on, or the other way round.
void openDoor(const Ref<Animator>& door);
void closeDoor(const Ref<Animator>& door);

}  // namespace kb::game::in_level
