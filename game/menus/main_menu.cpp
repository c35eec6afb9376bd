#include "game/menus/main_menu.hpp"

#include "engine/audio/audio.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/catalog.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/material.hpp"
#include "engine/ui/widgets.hpp"
#include "game/ads/ads_manager.hpp"
#include "game/menus/profile_system.hpp"
#include "game/missions/campaign.hpp"
#include "game/missions/element.hpp"
#include "game/state/keys.hpp"
#include "game/state/player_settings.hpp"
#include "packages/vehicle/vehicle_controller.hpp"
#include "packages/vehicle/vehicle_input.hpp"

namespace kb::game {

namespace {

// The last livery; the arrows swap at 0 and here.
constexpr int kLastLivery = 6;

void showIf(const ObjectRef& o, bool on) {
    if (Object* p = o.get()) p->setActive(on);
}

}  // namespace

void Main_Menu::describe(Describer<Main_Menu>& d) {
    d.field("profileImage", &Main_Menu::profileImage);
    d.field("MusicSlider", &Main_Menu::MusicSlider);
    d.field("SoundSlider", &Main_Menu::SoundSlider);
    d.field("SensitivitySlider", &Main_Menu::SensitivitySlider);
    d.field("Music", &Main_Menu::Music);
    d.field("Sound", &Main_Menu::Sound);
    d.field("Cash", &Main_Menu::Cash);
    d.field("PlayerName", &Main_Menu::PlayerName);
    d.field("Buttons", &Main_Menu::Buttons);
    d.field("Loading", &Main_Menu::Loading);
    d.field("Settingpanel", &Main_Menu::Settingpanel);
    d.field("Menu", &Main_Menu::Menu);
    d.field("LeftBtn", &Main_Menu::LeftBtn);
    d.field("Rightbtn", &Main_Menu::Rightbtn);
    d.field("material1", &Main_Menu::material1);
    d.field("material2", &Main_Menu::material2);
    d.field("BusTextures", &Main_Menu::BusTextures);
    d.field("Musics", &Main_Menu::Musics);
    d.field("a", &Main_Menu::a);
    d.field("b", &Main_Menu::b);
    d.field("Profile_System", &Main_Menu::Profile_System);
    d.field("Gp", &Main_Menu::Gp);
    d.field("GpSnow", &Main_Menu::GpSnow);
    d.field("manager", &Main_Menu::manager);
    d.field("clickCounter", &Main_Menu::clickCounter);
    d.operation("PLAY", &Main_Menu::PLAY);
    d.operation("SettingBtn", &Main_Menu::SettingBtn);
    d.operation("Game_Exit", &Main_Menu::Game_Exit);
    d.operation("Game_Exitbtn", &Main_Menu::Game_Exitbtn);
    d.operation("saveBtn", &Main_Menu::saveBtn);
    d.operation("No", &Main_Menu::No);
    d.operation("Rateus", &Main_Menu::Rateus);
    d.operation("Privacy", &Main_Menu::Privacy);
    d.operation("MoreGames", &Main_Menu::MoreGames);
    d.operation("BusGamesAd", &Main_Menu::BusGamesAd);
    d.operation("left", &Main_Menu::left);
    d.operation("right", &Main_Menu::right);
    d.operation("Buttens", &Main_Menu::Buttens);
    d.operation("Tilt", &Main_Menu::Tilt);
    d.operation("Steering", &Main_Menu::Steering);
    d.operation("MusicControl", &Main_Menu::MusicControl);
    d.operation("SoundControl", &Main_Menu::SoundControl);
    d.operation("streeingSensity", &Main_Menu::streeingSensity);
    d.operation("LowQulity", &Main_Menu::LowQulity);
    d.operation("MediumQulity", &Main_Menu::MediumQulity);
    d.operation("HighQulity", &Main_Menu::HighQulity);
}

void Main_Menu::start() {
    World& w = *world();
    manager = Ref<Main_Menu>(this);
    w.setMasterVolume(1);
    w.clock().setTimeScale(1);
    if (const ObjectRef* picture = element(profileImage, keys::prof.get(), "Main_Menu.profileImage"))
        showIf(*picture, true);
    w.setSleepTimeout(World::kNeverSleep);
    w.clock().setTimeScale(1);
    Cash->setText(i18n::number(keys::TotalCash.get()));
    // The menu's sources play at their own level; the buses carry the player's volumes.
    Music->setBus(Bus::Music);
    Music->setVolume(1);
    Sound->setVolume(1);
    settings::applyStored(w);
    // The sliders show the stored volumes. Only a first start (nothing stored yet) stores 0.6 for
    // the music, through the slider's change notification; later visits keep the player's choice.
    const float music = settings::music(), sound = settings::sound();
    if (!keys::Music.exists()) MusicSlider->setValue(0);
    MusicSlider->setValue(music);
    SoundSlider->setValue(sound);
    a = keys::counter.get();
    if (AudioClip* const* clip = element(Musics, a, "Main_Menu.Musics")) Music->setClip(*clip);
    restartMusic();
    // The showroom bus wears the stored livery, and the arrows go on from it.
    clickCounter = a;
    if (clickCounter == kLastLivery) {
        showIf(Rightbtn, true);
        showIf(LeftBtn, false);
    }
    paintLivery();
    // The sensitivity is the player's for the whole run; in the menu scene no mission controller is
    // set, and the slider shows what the buses will steer with.
    SensitivitySlider->setValue(VehicleController::steeringSensitivity());
    AdsManager::instance->showAdMobBannerTopLeft();
    AdsManager::instance->showAdMobBannerTopRight();
}

void Main_Menu::update() {
    PlayerName->setText(keys::name.get());
    // The balance changes under the menu (a daily reward claimed, a driver hired): it shows the store's.
    if (const std::string cash = i18n::number(keys::TotalCash.get()); Cash->text() != cash)
        Cash->setText(cash);
    // The picture chosen by "p" (1 to 5) is shown on top of the driver's; nothing is hidden here.
    for (int k = 1; k <= 5; ++k)
        if (keys::p.get() == k) {
            if (const ObjectRef* picture = element(profileImage, k - 1, "Main_Menu.profileImage"))
                showIf(*picture, true);
        }
}

void Main_Menu::PLAY() {
    Loading->setActive(true);
    startSequence(Playwait());
}

void Main_Menu::SettingBtn() {
    Loading->setActive(true);
    startSequence(Settingwait());
}

void Main_Menu::Game_Exit() {
    Log::info("Main_Menu: quit");
    world()->requestQuit();
}

// The links are set on the buttons in the scene; openLink refuses anything but http(s).
void Main_Menu::Rateus(std::string link) {
    openLink(link);
}
void Main_Menu::Privacy(std::string link) {
    openLink(link);
}
void Main_Menu::MoreGames(std::string link) {
    openLink(link);
}
void Main_Menu::BusGamesAd(std::string link) {
    openLink(link);
}

void Main_Menu::left() {
    ++clickCounter;
    if (clickCounter == kLastLivery) {
        showIf(Rightbtn, true);
        showIf(LeftBtn, false);
    }
    applyLivery();
}

void Main_Menu::right() {
    --clickCounter;
    if (clickCounter == 0) {
        showIf(Rightbtn, false);
        showIf(LeftBtn, true);
    }
    applyLivery();
}

void Main_Menu::paintLivery() {
    if (Texture* const* tex = element(BusTextures, clickCounter, "Main_Menu.BusTextures")) {
        for (Material* m : {material1, material2}) {
            if (!m) continue;
            m->setMainTexture(*tex);
            m->setTexture("_EmissionMap", *tex);
        }
    }
}

void Main_Menu::applyLivery() {
    paintLivery();
    if (AudioClip* const* clip = element(Musics, clickCounter, "Main_Menu.Musics")) Music->setClip(*clip);
    keys::counter.set(clickCounter);
    restartMusic();
}

void Main_Menu::restartMusic() {
    if (AudioSource* source = Music.get()) {
        source->object()->setActive(false);
        source->object()->setActive(true);
    }
}

void Main_Menu::Buttens() {
    settings::chooseScheme(static_cast<int>(ControlScheme::Buttons));
}
void Main_Menu::Tilt() {
    settings::chooseScheme(static_cast<int>(ControlScheme::Tilt));
}
void Main_Menu::Steering() {
    settings::chooseScheme(static_cast<int>(ControlScheme::SteeringWheel));
}

// The volumes are the buses': the music slider sets every music source (the menu's and the music
// object that survives scene loads), the sound slider every effect.
void Main_Menu::MusicControl() {
    settings::chooseMusic(*world(), MusicSlider->value());
}

void Main_Menu::SoundControl() {
    settings::chooseSound(*world(), SoundSlider->value());
}

void Main_Menu::checkMissionBuses() const {
    const std::pair<Object*, const char*> buses[] = {
        {Gp ? Gp->Player.get() : nullptr, "Main_Menu.Gp"},
        {GpSnow ? GpSnow->Player.get() : nullptr, "Main_Menu.GpSnow"},
    };
    for (const auto& [bus, field] : buses)
        if (bus && !bus->getComponent<VehicleController>())
            Log::error(std::string(field) + ": its Player has no VehicleController");
}

// The package's sensitivity is what every bus steers with, the buses of both mission scenes
// included; a mission controller set here gets it on its own bus at once as well.
void Main_Menu::streeingSensity() {
    settings::chooseSensitivity(SensitivitySlider->value());
    checkMissionBuses();
}

// Quality changes apply at once, the expensive ones included: the renderer reads the level each frame.
void Main_Menu::LowQulity() {
    settings::chooseQuality(*world(), 0);
}
void Main_Menu::MediumQulity() {
    settings::chooseQuality(*world(), 1);
}
void Main_Menu::HighQulity() {
    settings::chooseQuality(*world(), 2);
}

Sequence Main_Menu::Playwait() {
    co_await wait(1.5);
    AdsManager::instance->showAdmobInterstitial();
    co_await wait(3);
    world()->loadScene("Level_selection");
}

Sequence Main_Menu::Settingwait() {
    co_await wait(1.5);
    AdsManager::instance->showAdmobInterstitial();
    co_await wait(3);
    Loading->setActive(false);
    Settingpanel->setActive(true);
}

}  // namespace kb::game
