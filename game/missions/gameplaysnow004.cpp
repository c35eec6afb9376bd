#include "game/missions/gameplaysnow004.hpp"
#include "game/missions/in_level_settings.hpp"

#include <string>

#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "game/ads/ads_manager.hpp"
#include "game/missions/element.hpp"
#include "game/missions/player004snow.hpp"
#include "game/missions/rotate.hpp"
#include "game/state/keys.hpp"
#include "game/state/level_selection.hpp"
#include "packages/vehicle/vehicle_controller.hpp"

namespace kb::game {

void GameplaySnow004::describe(Describer<GameplaySnow004>& d) {
    d.field("BusTextures", &GameplaySnow004::BusTextures);
    d.field("material1", &GameplaySnow004::material1);
    d.field("material2", &GameplaySnow004::material2);
    d.field("LEVELS", &GameplaySnow004::LEVELS);
    d.field("posstions", &GameplaySnow004::posstions);
    d.field("CameraAngles", &GameplaySnow004::CameraAngles);
    d.field("Level_failed", &GameplaySnow004::Level_failed);
    d.field("Level_passed", &GameplaySnow004::Level_passed);
    d.field("rcc_cam", &GameplaySnow004::rcc_cam);
    d.field("Controls", &GameplaySnow004::Controls);
    d.field("Skipbtn", &GameplaySnow004::Skipbtn);
    d.field("EngineStart", &GameplaySnow004::EngineStart);
    d.field("L1cam", &GameplaySnow004::L1cam);
    d.field("L1cam2", &GameplaySnow004::L1cam2);
    d.field("L1Bus", &GameplaySnow004::L1Bus);
    d.field("L4Cam", &GameplaySnow004::L4Cam);
    d.field("Blackpanel", &GameplaySnow004::Blackpanel);
    d.field("Player", &GameplaySnow004::Player);
    d.field("Loading", &GameplaySnow004::Loading);
    d.field("SnowParticale", &GameplaySnow004::SnowParticale);
    d.field("completeTextcash", &GameplaySnow004::completeTextcash);
    d.field("LevelNo", &GameplaySnow004::LevelNo);
    d.field("snow", &GameplaySnow004::snow);
    d.field("SensitivitySlider", &GameplaySnow004::SensitivitySlider);
    d.field("MusicSlider", &GameplaySnow004::MusicSlider);
    d.field("SoundSlider", &GameplaySnow004::SoundSlider);
    d.field("Sound", &GameplaySnow004::Sound);
    d.field("b", &GameplaySnow004::b);
    d.field("clickCounter", &GameplaySnow004::clickCounter);
    d.field("Counter", &GameplaySnow004::Counter);
    d.operation("Skip", &GameplaySnow004::Skip);
    d.operation("Pause", &GameplaySnow004::Pause);
    d.operation("Resume", &GameplaySnow004::Resume);
    d.operation("Restart", &GameplaySnow004::Restart);
    d.operation("Next", &GameplaySnow004::Next);
    d.operation("Home", &GameplaySnow004::Home);
    d.operation("Buttens", &GameplaySnow004::Buttens);
    d.operation("Tilt", &GameplaySnow004::Tilt);
    d.operation("Steering", &GameplaySnow004::Steering);
    d.operation("Slider", &GameplaySnow004::Slider);
    d.operation("ButtonClick", &GameplaySnow004::ButtonClick);
    d.operation("cameraAngels", &GameplaySnow004::cameraAngels);
    d.operation("streeingSensity", &GameplaySnow004::streeingSensity);
    d.operation("LowQulity", &GameplaySnow004::LowQulity);
    d.operation("MediumQulity", &GameplaySnow004::MediumQulity);
    d.operation("HighQulity", &GameplaySnow004::HighQulity);
    d.operation("MusicControl", &GameplaySnow004::MusicControl);
    d.operation("SoundControl", &GameplaySnow004::SoundControl);
    d.operation("MusicOff", &GameplaySnow004::MusicOff);
    d.operation("MusicON", &GameplaySnow004::MusicON);
    d.operation("DoorOpen", &GameplaySnow004::DoorOpen);
    d.operation("DoorClose", &GameplaySnow004::DoorClose);
}

// ---- start set-up ----------------------------------------------------------------------------------

void GameplaySnow004::start() {
    World& w = *world();
    w.clock().setTargetFrameRate(0);
    b = keys::counter.get();
    w.clock().setTimeScale(1);
    dressBus(BusTextures, material1, material2, b);
    w.setMasterVolume(1);
    hide(rcc_cam);
    show(rcc_cam);
    if (!Player || !Player->getComponent<VehicleController>())
        Log::error("GameplaySnow004.Player has no VehicleController");
    in_level::showStoredSettings(w, MusicSlider, SoundSlider);
    SensitivitySlider->setValue(VehicleController::steeringSensitivity());
    AdsManager::instance->hideAdmobTopLeftBanner();

    int& level = Level_Selection::LevelNOSnow;
    settleLevel(level, LEVELS.size(), "LevelNOSnow");
    placeBusForLevel(Player, posstions, LEVELS, level);
    applyLevelRow(level);
    LevelNo->setText(std::to_string(level + 1));
}

// The snow levels' set-up: the first has no snowfall until the bus meets it and an intro with its own
// boarding, the fourth an intro of the way ahead; four climb with a stronger engine.
void GameplaySnow004::applyLevelRow(int level) {
    auto strongEngine = [this] {
        if (auto* vc = Player ? Player->getComponent<VehicleController>() : nullptr)
            vc->engineTorque = kStrongTorque;
    };
    switch (level) {
        case 0:
            hide(SnowParticale);
            hide(EngineStart);
            startSequence(L1());
            break;
        case 1:
            strongEngine();
            break;
        case 3:
            startSequence(L4());
            strongEngine();
            break;
        case 8:
        case 9:
            strongEngine();
            break;
        default:
            break;
    }
}

void GameplaySnow004::onDestroy() {
    if (World* w = world(); w && w->clock().fixedFrameStep() == kSkipStep) w->clock().setFixedFrameStep(0);
}

MissionView GameplaySnow004::missionView() const {
    return {.Player = Player,
            .Skipbtn = Skipbtn,
            .Loading = Loading,
            .Level_passed = Level_passed,
            .Level_failed = Level_failed,
            .Pic = {},
            .completeTextcash = completeTextcash,
            .LevelNo = LevelNo,
            .levels = LEVELS.size(),
            .stops = snow.get(),
            .type = "GameplaySnow004"};
}

// ---- intros ----------------------------------------------------------------------------------------

Sequence GameplaySnow004::L1() {
    return introLevel0(Ref<GameplaySnow004>(this));
}
Sequence GameplaySnow004::L4() {
    return introLevel3(Ref<GameplaySnow004>(this));
}

// Each step starts by checking the controller is still there, so no step works on a stand-in.
Sequence GameplaySnow004::introLevel0(Ref<GameplaySnow004> self) {
    if (!self) co_return;
    show(self->Skipbtn);
    hide(self->rcc_cam);
    show(self->L1cam);
    co_await wait(9.5);
    if (!self) co_return;
    show(self->L1Bus);
    co_await wait(0.5);
    if (!self) co_return;
    hide(self->L1cam);
    show(self->L1cam2);
    co_await wait(15);
    if (!self) co_return;
    Object* bus = self->L1Bus.get();
    for (std::size_t i = 0; i < 4; ++i) {
        Object* wheel = bus && i < bus->childCount() ? bus->child(i) : nullptr;
        if (auto* spin = wheel ? wheel->getComponent<Rotate>() : nullptr)
            spin->setEnabled(false);
        else
            Log::error("GameplaySnow004.L1Bus child " + std::to_string(i) + " has no Rotate to stop");
    }
    co_await wait(5);
    if (!self) co_return;
    // The boarding runs on the controller, to its end or the scene's.
    if (self->snow)
        self->startSequence(self->snow->Pik1Snow());
    else
        Log::error("GameplaySnow004.snow is not set: the level-0 boarding cannot run");
    hide(self->L1cam2);
    co_await wait(15);
    if (!self) co_return;
    hide(self->Skipbtn);
}

Sequence GameplaySnow004::introLevel3(Ref<GameplaySnow004> self) {
    if (!self) co_return;
    hide(self->EngineStart);
    hide(self->rcc_cam);
    show(self->L4Cam);
    co_await wait(20);
    if (!self) co_return;
    show(self->rcc_cam);
    hide(self->L4Cam);
    show(self->EngineStart);
    if (!self->snow) {
        Log::error("GameplaySnow004.snow is not set: no route arrow to show");
        co_return;
    }
    if (const ObjectRef* arrow = element(self->snow->Arrows, 6, "Player004Snow.Arrows")) show(*arrow);
}

// ---- buttons ---------------------------------------------------------------------------------------

// The intro and its boarding play on, fast: the boarding's last step brings back normal time.
void GameplaySnow004::Skip() {
    world()->clock().setFixedFrameStep(kSkipStep);
}
void GameplaySnow004::Pause() {
    pauseLevel();
}
void GameplaySnow004::Resume() {
    resumeLevel();
}
void GameplaySnow004::Restart() {
    restartLevel();
}
void GameplaySnow004::Home() {
    goHome();
}
void GameplaySnow004::Next() {
    nextLevel(Level_Selection::LevelNOSnow, LEVELS.size());
}

// Home from the snow plays the menu music on.
Sequence GameplaySnow004::HomeWait() {
    return homeWait(Ref<MissionController>(this), true);
}
Sequence GameplaySnow004::Restartwait() {
    return restartWait(Ref<MissionController>(this));
}

// ---- level complete --------------------------------------------------------------------------------

Sequence GameplaySnow004::LevelCompleted003() {
    return levelCompleted(Ref<MissionController>(this), &keys::Snow, &Level_Selection::LevelNOSnow);
}

}  // namespace kb::game
