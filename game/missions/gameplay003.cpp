/*
 * Runs a city level from scene start to completion. start readies the bus, settings and camera,
 * settles the level number, then applies that level's scenery and, for levels 0 and 1, starts a
 * timed intro. Skip stops the intro and puts the scene in the state the intro would have ended in.
 * Skip, Next and the completion sequence all work from the static Level_Selection::LevelNO, and
 * the shared mission code reads this controller's fields through missionView.
 */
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
    describeShared(d);
    d.field("L1CamPos", &Gameplay003::L1CamPos);
    d.field("tyres", &Gameplay003::tyres);
    d.field("L1camPic", &Gameplay003::L1camPic);
    d.field("BuldingL3", &Gameplay003::BuldingL3);
    d.field("BuldingL32", &Gameplay003::BuldingL32);
    d.field("L7Obj", &Gameplay003::L7Obj);
    d.field("L7Cam1", &Gameplay003::L7Cam1);
    d.field("L7Cam2", &Gameplay003::L7Cam2);
    d.field("Bus1", &Gameplay003::Bus1);
    d.field("Bus2", &Gameplay003::Bus2);
    d.field("Pic", &Gameplay003::Pic);
    d.field("Rain", &Gameplay003::Rain);
    d.field("player", &Gameplay003::player);
    d.operation("Skip", &Gameplay003::Skip);
    d.operation("Next", &Gameplay003::Next);
}

// ---- start set-up ----------------------------------------------------------------------------------

void Gameplay003::start() {
    World& w = *world();
    w.clock().setTargetFrameRate(0);
    w.clock().setTimeScale(1);

    dressBus(BusTextures, material1, material2, keys::counter.get());

    // A missing vehicle is reported here and the set-up carries on.
    if (!Player || !Player->getComponent<VehicleController>())
        Log::error("Gameplay003.Player has no VehicleController");
    in_level::showStoredSettings(w, MusicSlider, SoundSlider);
    SensitivitySlider->setValue(VehicleController::steeringSensitivity());

    w.setMasterVolume(1);
    // Off and on again, so the camera ends up active whatever state the scene left it in.
    hide(rcc_cam);
    show(rcc_cam);
    AdsManager::instance->hideAdmobTopLeftBanner();

    // A reference to the static itself, not a copy, so a change made through it is also seen by
    // Skip, Next and the completion sequence.
    int& level = Level_Selection::LevelNO;
    // Must come before the placing and the level row, which both use the settled number.
    settleLevel(level, LEVELS.size(), "LevelNO");
    placeBusForLevel(Player, posstions, LEVELS, level);
    applyLevelRow(level);
    // Level numbers count from 0 but the label counts from 1: level 0 reads "1".
    LevelNo->setText(std::to_string(level + 1));
}

// Levels are numbered from 0 here. Levels 5 and 7 have no row, so they keep the objects as the
// scene has them.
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

// Each intro watches its controller: it ends at the wait where the controller goes, so no step works on
// a stand-in.
Sequence Gameplay003::introLevel0(Ref<Gameplay003> self) {
    // Timeline: picture camera until 12 s, first mark until 17 s, black panel from 17 to 19.5 s,
    // second view until 24.5 s, then the driving camera and the engine button return.
    co_await watch(self);
    hide(self->EngineStart);
    show(self->Skipbtn);
    hide(self->rcc_cam);
    show(self->L1camPic);
    co_await wait(12);
    hide(self->L1camPic);
    show(self->L1cam);
    // If the mark is missing, the camera stays where it is and the intro goes on, so the player
    // still gets the controls at the end.
    if (const ObjectRef* mark = element(self->L1CamPos, 0, "Gameplay003.L1CamPos"))
        placeAt(self->L1cam, *mark);
    co_await wait(5);
    show(self->Blackpanel);
    co_await wait(1.5);
    // The camera jumps to mark 2 at 18.5 s, while the black panel is up, so the cut is not seen.
    if (const ObjectRef* mark = element(self->L1CamPos, 2, "Gameplay003.L1CamPos"))
        placeAt(self->L1cam, *mark);
    co_await wait(1);
    hide(self->Blackpanel);
    co_await wait(5);
    show(self->rcc_cam);
    hide(self->L1cam);
    show(self->EngineStart);
    hide(self->Pic);
    hide(self->Skipbtn);
}

// Runs 42 s in all: the first camera for 12 s, the second for 30 s, with the wheels stopped 22 s
// into the second. The skip button was shown and the engine button hidden by applyLevelRow before
// this started.
Sequence Gameplay003::introLevel1(Ref<Gameplay003> self) {
    co_await watch(self);
    show(self->L7Cam1);
    co_await wait(12);
    hide(self->L7Cam1);
    show(self->L7Cam2);
    co_await wait(22);
    for (int i = 0; i < 6; ++i) {
        const ObjectRef* wheel = element(self->tyres, i, "Gameplay003.tyres");
        // element has already logged the missing entry; the error below covers an empty handle or
        // a wheel without a Rotate.
        if (!wheel) continue;
        if (auto* spin = (*wheel) ? (*wheel)->getComponent<Rotate>() : nullptr)
            spin->setEnabled(false);
        else
            Log::error("Gameplay003.tyres[" + std::to_string(i) + "] has no Rotate to stop");
    }
    co_await wait(8);
    hide(self->L7Cam2);
    show(self->rcc_cam);
    hide(self->Skipbtn);
    show(self->EngineStart);
    hide(self->Bus1);
    hide(self->Bus2);
}

// ---- buttons ---------------------------------------------------------------------------------------

void Gameplay003::Skip() {
    // Comes first, because an intro left running would go on switching cameras after its next
    // wait.
    stopAllSequences();
    const int level = Level_Selection::LevelNO;
    // Hides everything the intro may have shown, since it can be cut off at any of its waits. Keep
    // this list in step with the end of introLevel0.
    if (level == 0) {
        hide(L1camPic);
        hide(L1cam);
        hide(Blackpanel);
        hide(Skipbtn);
        show(rcc_cam);
        show(EngineStart);
        hide(Pic);
    }
    // The same for introLevel1: both cameras go, as either may be the active one. The wheels are
    // not stopped here, but the two buses are hidden.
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

void Gameplay003::Next() {
    nextLevel(Level_Selection::LevelNO, LEVELS.size());
}

// Lets the shared door buttons reach the stop handler's door; without a handler they get an empty
// handle.
Ref<Animator> Gameplay003::busDoor() const {
    return player ? player->Door : Ref<Animator>();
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
    // The stored key and the level number are passed by address, so the shared sequence works on
    // this campaign's own progress.
    return levelCompleted(Ref<MissionController>(this), &keys::Level, &Level_Selection::LevelNO);
}

// Player is the bus object and player the stop handler; the names differ only in case. Designated
// initialisers must keep the order in which MissionView declares its members.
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
