#include "game/missions/gameplay003.hpp"
#include "game/missions/in_level_settings.hpp"

#include <string>

#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "game/ads/ads_manager.hpp"
#include "game/missions/element.hpp"
#include "game/missions/player003.hpp"
#include "game/missions/rotate.hpp"
#include "game/state/keys.hpp"
#include "game/state/level_selection.hpp"
#include "packages/vehicle/vehicle_controller.hpp"

namespace kb::game {

void Gameplay003::describe(Describer<Gameplay003>& d) {
    d.field("material1", &Gameplay003::material1);
    d.field("material2", &Gameplay003::material2);
    d.field("BusTextures", &Gameplay003::BusTextures);
    d.field("LEVELS", &Gameplay003::LEVELS);
    d.field("posstions", &Gameplay003::posstions);
    d.field("L1CamPos", &Gameplay003::L1CamPos);
    d.field("tyres", &Gameplay003::tyres);
    d.field("CameraAngles", &Gameplay003::CameraAngles);
    d.field("Level_failed", &Gameplay003::Level_failed);
    d.field("Level_passed", &Gameplay003::Level_passed);
    d.field("rcc_cam", &Gameplay003::rcc_cam);
    d.field("Controls", &Gameplay003::Controls);
    d.field("Skipbtn", &Gameplay003::Skipbtn);
    d.field("EngineStart", &Gameplay003::EngineStart);
    d.field("L1cam", &Gameplay003::L1cam);
    d.field("L1camPic", &Gameplay003::L1camPic);
    d.field("Blackpanel", &Gameplay003::Blackpanel);
    d.field("Player", &Gameplay003::Player);
    d.field("BuldingL3", &Gameplay003::BuldingL3);
    d.field("BuldingL32", &Gameplay003::BuldingL32);
    d.field("L7Obj", &Gameplay003::L7Obj);
    d.field("L7Cam1", &Gameplay003::L7Cam1);
    d.field("L7Cam2", &Gameplay003::L7Cam2);
    d.field("Bus1", &Gameplay003::Bus1);
    d.field("Bus2", &Gameplay003::Bus2);
    d.field("Pic", &Gameplay003::Pic);
    d.field("Loading", &Gameplay003::Loading);
    d.field("Rain", &Gameplay003::Rain);
    d.field("completeTextcash", &Gameplay003::completeTextcash);
    d.field("LevelNo", &Gameplay003::LevelNo);
    d.field("player", &Gameplay003::player);
    d.field("SensitivitySlider", &Gameplay003::SensitivitySlider);
    d.field("MusicSlider", &Gameplay003::MusicSlider);
    d.field("SoundSlider", &Gameplay003::SoundSlider);
    d.field("Sound", &Gameplay003::Sound);
    d.field("clickCounter", &Gameplay003::clickCounter);
    d.field("Counter", &Gameplay003::Counter);
    d.operation("Skip", &Gameplay003::Skip);
    d.operation("Pause", &Gameplay003::Pause);
    d.operation("Resume", &Gameplay003::Resume);
    d.operation("Restart", &Gameplay003::Restart);
    d.operation("Next", &Gameplay003::Next);
    d.operation("Home", &Gameplay003::Home);
    d.operation("Buttens", &Gameplay003::Buttens);
    d.operation("Tilt", &Gameplay003::Tilt);
    d.operation("Steering", &Gameplay003::Steering);
    d.operation("Slider", &Gameplay003::Slider);
    d.operation("ButtonClick", &Gameplay003::ButtonClick);
    d.operation("cameraAngels", &Gameplay003::cameraAngels);
    d.operation("streeingSensity", &Gameplay003::streeingSensity);
    d.operation("LowQulity", &Gameplay003::LowQulity);
    d.operation("MediumQulity", &Gameplay003::MediumQulity);
    d.operation("HighQulity", &Gameplay003::HighQulity);
    d.operation("MusicControl", &Gameplay003::MusicControl);
    d.operation("SoundControl", &Gameplay003::SoundControl);
    d.operation("MusicOff", &Gameplay003::MusicOff);
    d.operation("MusicON", &Gameplay003::MusicON);
    d.operation("DoorOpen", &Gameplay003::DoorOpen);
    d.operation("DoorClose", &Gameplay003::DoorClose);
}

// ---- start set-up ----------------------------------------------------------------------------------

void Gameplay003::start() {
    World& w = *world();
    w.clock().setTargetFrameRate(0);
    w.clock().setTimeScale(1);

    dressBus(BusTextures, material1, material2, keys::counter.get());

    if (!Player || !Player->getComponent<VehicleController>())
        Log::error("Gameplay003.Player has no VehicleController");
    in_level::showStoredSettings(w, MusicSlider, SoundSlider);
    SensitivitySlider->setValue(VehicleController::steeringSensitivity());

    w.setMasterVolume(1);
    hide(rcc_cam);
    show(rcc_cam);
    AdsManager::instance->hideAdmobTopLeftBanner();

    int& level = Level_Selection::LevelNO;
    settleLevel(level, LEVELS.size(), "LevelNO");
    placeBusForLevel(Player, posstions, LEVELS, level);
    applyLevelRow(level);
    LevelNo->setText(std::to_string(level + 1));
}

void Gameplay003::applyLevelRow(int level) {
    switch (level) {
        case 0:
            startSequence(Sceeen_one003());
            break;
        case 1:
            show(Skipbtn);
            hide(EngineStart);
            hide(L7Obj);
            startSequence(L2Sceen());
            break;
        case 2:
            show(Rain);
            hide(BuldingL32);
            hide(BuldingL3);
            break;
        case 3:
            hide(BuldingL32);
            hide(BuldingL3);
            break;
        case 4:
        case 6:
        case 8:
            show(Rain);
            break;
        case 9:
            show(Rain);
            hide(L7Obj);
            break;
        default:
            break;
    }
}

// ---- intros ----------------------------------------------------------------------------------------

Sequence Gameplay003::Sceeen_one003() {
    return introLevel0(Ref<Gameplay003>(this));
}
Sequence Gameplay003::L2Sceen() {
    return introLevel1(Ref<Gameplay003>(this));
}

// Each step starts by checking the controller is still there, so no step works on a stand-in.
Sequence Gameplay003::introLevel0(Ref<Gameplay003> self) {
    if (!self) co_return;
    hide(self->EngineStart);
    show(self->Skipbtn);
    hide(self->rcc_cam);
    show(self->L1camPic);
    co_await wait(12);
    if (!self) co_return;
    hide(self->L1camPic);
    show(self->L1cam);
    if (const ObjectRef* mark = element(self->L1CamPos, 0, "Gameplay003.L1CamPos"))
        placeAt(self->L1cam, *mark);
    co_await wait(5);
    if (!self) co_return;
    show(self->Blackpanel);
    co_await wait(1.5);
    if (!self) co_return;
    if (const ObjectRef* mark = element(self->L1CamPos, 2, "Gameplay003.L1CamPos"))
        placeAt(self->L1cam, *mark);
    co_await wait(1);
    if (!self) co_return;
    hide(self->Blackpanel);
    co_await wait(5);
    if (!self) co_return;
    show(self->rcc_cam);
    hide(self->L1cam);
    show(self->EngineStart);
    hide(self->Pic);
    hide(self->Skipbtn);
}

Sequence Gameplay003::introLevel1(Ref<Gameplay003> self) {
    if (!self) co_return;
    show(self->L7Cam1);
    co_await wait(12);
    if (!self) co_return;
    hide(self->L7Cam1);
    show(self->L7Cam2);
    co_await wait(22);
    if (!self) co_return;
    for (int i = 0; i < 6; ++i) {
        const ObjectRef* wheel = element(self->tyres, i, "Gameplay003.tyres");
        if (!wheel) continue;
        if (auto* spin = (*wheel) ? (*wheel)->getComponent<Rotate>() : nullptr)
            spin->setEnabled(false);
        else
            Log::error("Gameplay003.tyres[" + std::to_string(i) + "] has no Rotate to stop");
    }
    co_await wait(8);
    if (!self) co_return;
    hide(self->L7Cam2);
    show(self->rcc_cam);
    hide(self->Skipbtn);
    show(self->EngineStart);
    hide(self->Bus1);
    hide(self->Bus2);
}

// ---- buttons ---------------------------------------------------------------------------------------

void Gameplay003::Skip() {
    stopAllSequences();
    const int level = Level_Selection::LevelNO;
    if (level == 0) {
        hide(L1camPic);
        hide(L1cam);
        hide(Blackpanel);
        hide(Skipbtn);
        show(rcc_cam);
        show(EngineStart);
        hide(Pic);
    }
    if (level == 1) {
        hide(L7Cam1);
        hide(L7Cam2);
        hide(Skipbtn);
        show(rcc_cam);
        show(EngineStart);
        hide(Bus1);
        hide(Bus2);
    }
}

void Gameplay003::Pause() {
    pauseLevel();
}
void Gameplay003::Resume() {
    resumeLevel();
}
void Gameplay003::Restart() {
    restartLevel();
}
void Gameplay003::Home() {
    goHome();
}
void Gameplay003::Next() {
    nextLevel(Level_Selection::LevelNO, LEVELS.size());
}

// Home stops the menu music: the main menu plays its livery's own.
Sequence Gameplay003::HomeWait() {
    return homeWait(Ref<MissionController>(this), false);
}
Sequence Gameplay003::Restartwait() {
    return restartWait(Ref<MissionController>(this));
}

// ---- level complete --------------------------------------------------------------------------------

Sequence Gameplay003::LevelCompleted003() {
    return levelCompleted(Ref<MissionController>(this), &keys::Level, &Level_Selection::LevelNO);
}

MissionView Gameplay003::missionView() const {
    return {.Player = Player,
            .Skipbtn = Skipbtn,
            .Loading = Loading,
            .Level_passed = Level_passed,
            .Level_failed = Level_failed,
            .Pic = Pic,
            .completeTextcash = completeTextcash,
            .LevelNo = LevelNo,
            .levels = LEVELS.size(),
            .stops = player.get(),
            .type = "Gameplay003"};
}

}  // namespace kb::game
