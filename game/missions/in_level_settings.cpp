#include "game/missions/in_level_settings.hpp"

#include <string>

#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "game/missions/element.hpp"
#include "game/state/keys.hpp"
#include "game/state/player_settings.hpp"
#include "packages/vehicle/vehicle_controller.hpp"
#include "packages/vehicle/vehicle_input.hpp"

namespace kb::game {

void SettingMark::describe(Describer<SettingMark>& d) {
    d.field("setting", &SettingMark::setting);
    d.field("value", &SettingMark::value);
    d.field("markedColor", &SettingMark::markedColor);
}

void SettingMark::start() {
    if (setting != "scheme" && setting != "quality")
        Log::error("SettingMark.setting: \"" + setting + "\" is neither \"scheme\" nor \"quality\"");
    if (const Image* i = object()->getComponent<Image>()) ownColor_ = i->color();
}

bool SettingMark::marked() const {
    if (setting == "scheme") return static_cast<int>(VehicleInput::scheme()) == value;
    if (setting == "quality") return world()->qualityLevel() == value;
    return false;
}

void SettingMark::update() {
    if (Image* i = object()->getComponent<Image>()) i->setColor(marked() ? markedColor : ownColor_);
}

}  // namespace kb::game

namespace kb::game::in_level {

namespace {

// The scheme each position of the cycle selects.
constexpr ControlScheme kCycle[3] = {ControlScheme::Tilt, ControlScheme::Buttons,
                                     ControlScheme::SteeringWheel};

void showObject(const ObjectRef& o, bool on) {
    if (Object* p = o.get()) p->setActive(on);
}

// The music object that survives scene loads; one error line when the scene has none.
AudioSource* music(World& w, const char* what) {
    Object* o = w.findWithTag("audio");
    AudioSource* s = o ? o->getComponent<AudioSource>() : nullptr;
    if (!s) Log::error(std::string(what) + ": no music object tagged \"audio\" with an audio source");
    return s;
}

}  // namespace

void cycleScheme(int& clickCounter) {
    // A counter outside the cycle (set in the scene) starts it again.
    const int c = clickCounter >= 0 && clickCounter < 3 ? clickCounter : 0;
    settings::chooseScheme(static_cast<int>(kCycle[c]));
    clickCounter = (c + 1) % 3;
}

void cycleCamera(int& counter, int& clickCounter, const std::vector<ObjectRef>& angles,
                 const ObjectRef& rccCam, const char* field) {
    const int c = counter >= 0 && counter < 6 ? counter : 0;
    counter = (c + 1) % 6;
    auto angle = [&](int i, bool on) {
        if (const ObjectRef* a = element(angles, i, field)) showObject(*a, on);
    };
    if (c == 0) {
        angle(0, true);
        showObject(rccCam, false);
        return;
    }
    angle(c - 1, false);
    if (c < 5)
        angle(c, true);
    else
        showObject(rccCam, true);
    if (c == 2) clickCounter = 0;
}

void chooseScheme(ControlScheme scheme) {
    settings::chooseScheme(static_cast<int>(scheme));
}

void steeringFromSlider(const Ref<Slider>& slider) {
    settings::chooseSensitivity(slider->value());
}

void setQuality(World& w, int level) {
    settings::chooseQuality(w, level);
}

// The volumes are the buses': the music slider sets the music object that survives scene loads and
// every other music source; the sound slider every effect of the level (door, engine, rain,
// thunder, clicks), the level's own effects source included.
void musicFromSlider(World& w, const Ref<Slider>& slider) {
    settings::chooseMusic(w, slider->value());
    if (AudioSource* s = music(w, "MusicControl")) s->setBus(Bus::Music);
}

void soundFromSlider(World& w, const Ref<Slider>& slider) {
    settings::chooseSound(w, slider->value());
}

void showStoredSettings(World& w, const Ref<Slider>& musicSlider, const Ref<Slider>& soundSlider) {
    settings::applyStored(w);
    // Shown, not set again: the buses already carry these.
    if (Slider* m = musicSlider.get()) m->setValueWithoutNotify(settings::music());
    if (Slider* s = soundSlider.get()) s->setValueWithoutNotify(settings::sound());
}

void musicOff(World& w) {
    if (AudioSource* s = music(w, "MusicOff")) s->stop();
}

void musicOn(World& w) {
    if (AudioSource* s = music(w, "MusicON")) s->play();
}

void openDoor(const Ref<Animator>& door) {
    door->setBool("close", false);
    door->setBool("open", true);
}

void closeDoor(const Ref<Animator>& door) {
    door->setBool("open", false);
    door->setBool("close", true);
}

}  // namespace kb::game::in_level
