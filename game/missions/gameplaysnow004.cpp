/*
 * Sets up the selected snow level when the scene starts, then runs its intro and answers the skip,
 * next and level-complete steps. start() settles the number in Level_Selection::LevelNOSnow before
 * anything is looked up by it, and applyLevelRow() then starts an intro or raises the engine
 * torque where the level asks for it. The intros are sequences that hold a Ref to the controller
 * and read its fields again after their waits. The stop handler in snow lends its boarding
 * sequence, route arrows and door, while missionView() hands the controller's own fields to the
 * shared code.
 */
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
    describeShared(d);
    d.field("L1cam2", &GameplaySnow004::L1cam2);
    d.field("L1Bus", &GameplaySnow004::L1Bus);
    d.field("L4Cam", &GameplaySnow004::L4Cam);
    d.field("SnowParticale", &GameplaySnow004::SnowParticale);
    d.field("snow", &GameplaySnow004::snow);
    d.field("b", &GameplaySnow004::b);
    d.operation("Skip", &GameplaySnow004::Skip);
    d.operation("Next", &GameplaySnow004::Next);
}

// ---- start set-up ----------------------------------------------------------------------------------

void GameplaySnow004::start() {
    World& w = *world();
    w.clock().setTargetFrameRate(0);
    b = keys::counter.get();
    // pauseLevel() puts the time scale and the master volume at 0, and levelCompleted() mutes the
    // volume, so a level start sets both to 1 itself instead of relying on how the last one ended.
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

    // A reference, so a correction by settleLevel() reaches the stored selection that nextLevel()
    // later counts from. With ten roots, a stored 10 becomes 9 and the label reads "10".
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
    // Level numbers count from 0 here: cases 1, 3, 8 and 9 are the levels the label shows as 2, 4,
    // 9 and 10.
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
    // The step is reset only while it is the skip's own value, so a fixed step set for another
    // purpose survives.
    if (World* w = world(); w && w->clock().fixedFrameStep() == kSkipStep) w->clock().setFixedFrameStep(0);
}

// Built afresh at each call. stops is a plain pointer, so take a new view after a wait instead of
// keeping an old one.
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
    // The sequence gets a Ref instead of a bare this, because it stays suspended across waits in
    // which the controller may go.
    return introLevel0(Ref<GameplaySnow004>(this));
}
Sequence GameplaySnow004::L4() {
    return introLevel3(Ref<GameplaySnow004>(this));
}

// Each intro watches its controller: it ends at the wait where the controller goes, so no step works on
// a stand-in.
Sequence GameplaySnow004::introLevel0(Ref<GameplaySnow004> self) {
    co_await watch(self);
    show(self->Skipbtn);
    hide(self->rcc_cam);
    show(self->L1cam);
    // Counted from the start of the intro, the bus appears at 9.5 s, the camera changes at 10 s,
    // the wheels stop at 25 s, the boarding starts at 30 s and the skip button goes at 45 s.
    co_await wait(9.5);
    show(self->L1Bus);
    co_await wait(0.5);
    hide(self->L1cam);
    show(self->L1cam2);
    co_await wait(15);
    Object* bus = self->L1Bus.get();
    for (std::size_t i = 0; i < 4; ++i) {
        // A bus that is missing or has fewer than four children gives a null wheel, which costs
        // one error line per wheel and lets the intro go on.
        Object* wheel = bus && i < bus->childCount() ? bus->child(i) : nullptr;
        if (auto* spin = wheel ? wheel->getComponent<Rotate>() : nullptr)
            spin->setEnabled(false);
        else
            Log::error("GameplaySnow004.L1Bus child " + std::to_string(i) + " has no Rotate to stop");
    }
    co_await wait(5);
    // The boarding runs on the controller, to its end or the scene's.
    if (self->snow)
        self->startSequence(self->snow->Pik1Snow());
    else
        Log::error("GameplaySnow004.snow is not set: the level-0 boarding cannot run");
    // The boarding is started, not awaited, so it runs beside the rest of this intro: the camera
    // goes at once, and the skip button stays for another 15 s of it.
    hide(self->L1cam2);
    co_await wait(15);
    hide(self->Skipbtn);
}

Sequence GameplaySnow004::introLevel3(Ref<GameplaySnow004> self) {
    co_await watch(self);
    hide(self->EngineStart);
    hide(self->rcc_cam);
    show(self->L4Cam);
    co_await wait(20);
    show(self->rcc_cam);
    hide(self->L4Cam);
    show(self->EngineStart);
    // The driving camera and the engine button are already back by now, so without a stop handler
    // only the arrow is lost.
    if (!self->snow) {
        Log::error("GameplaySnow004.snow is not set: no route arrow to show");
        co_return;
    }
    // Entry 6 is 2k-2 for stop k = 4, the first of that stop's two arrows.
    if (const ObjectRef* arrow = element(self->snow->Arrows, 6, "Player004Snow.Arrows")) show(*arrow);
}

// ---- buttons ---------------------------------------------------------------------------------------

// The intro and its boarding play on, fast: the boarding's last step brings back normal time.
void GameplaySnow004::Skip() {
    // At 0.1 s of game time a frame, the 45 s of the first intro pass in 450 frames.
    world()->clock().setFixedFrameStep(kSkipStep);
}
void GameplaySnow004::Next() {
    nextLevel(Level_Selection::LevelNOSnow, LEVELS.size());
}

Ref<Animator> GameplaySnow004::busDoor() const {
    return snow ? snow->Door : Ref<Animator>();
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
    // The level goes in as a pointer and is read only after the sequence's 4 s wait, so it must
    // outlive this call, as the static selection does.
    return levelCompleted(Ref<MissionController>(this), &keys::Snow, &Level_Selection::LevelNOSnow);
}

}  // namespace kb::game
