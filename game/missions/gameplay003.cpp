#include "game/missions/gameplay003.hpp"

#include <algorithm>
#include <climits>
#include <string>

#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "game/ads/ads_manager.hpp"
#include "game/missions/element.hpp"
#include "game/missions/player003.hpp"
#include "game/missions/rotate.hpp"
#include "game/missions/timer_script.hpp"
#include "game/state/keys.hpp"
#include "game/state/level_selection.hpp"
#include "packages/vehicle/vehicle_controller.hpp"

namespace kb::game {

namespace {

constexpr int kLevelReward = 1000;

void show(const ObjectRef& o) {
    o->setActive(true);
}
void hide(const ObjectRef& o) {
    o->setActive(false);
}

// Gives `who` the mark's position, then its rotation.
void placeAt(const ObjectRef& who, const ObjectRef& mark) {
    Object* m = mark.get();
    if (!m) {
        Log::warn("placing \"" + (who ? who->path() : std::string("?")) +
                  "\" at a mark that is gone ignored");
        return;
    }
    who->setPosition(m->position());
    who->setRotation(m->rotation());
}

int addClamped(int a, int b) {
    long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

}  // namespace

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

    // Livery: both bus materials wear it, lit windows included.
    const int livery = keys::counter.get();
    if (Texture* const* tex = element(BusTextures, livery, "Gameplay003.BusTextures")) {
        if (!material1 || !material2) Log::error("Gameplay003: material1 or material2 is not set");
        for (Material* m : {material1, material2})
            if (m) m->setMainTexture(*tex);
        for (Material* m : {material1, material2})
            if (m) m->setTexture("_EmissionMap", *tex);
    }

    if (!Player || !Player->getComponent<VehicleController>())
        Log::error("Gameplay003.Player has no VehicleController");
    SensitivitySlider->setValue(VehicleController::steeringSensitivity());

    w.setMasterVolume(1);
    hide(rcc_cam);
    show(rcc_cam);
    AdsManager::instance->hideAdmobTopLeftBanner();

    // A level number past the scene's levels (after Next on the last level, or free mode after that)
    // plays the nearest level rather than a level that does not exist.
    int& level = Level_Selection::LevelNO;
    const int count = static_cast<int>(LEVELS.size());
    if (count == 0) {
        Log::error("Gameplay003.LEVELS is empty: the scene has no city levels");
    } else if (level < 0 || level >= count) {
        const int nearest = level < 0 ? 0 : count - 1;
        Log::error("Level_Selection.LevelNO " + std::to_string(level) + " is outside the city levels 0 to " +
                   std::to_string(count - 1) + "; setting up level " + std::to_string(nearest));
        level = nearest;
    }

    if (const ObjectRef* mark = element(posstions, level, "Gameplay003.posstions")) placeAt(Player, *mark);
    if (const ObjectRef* root = element(LEVELS, level, "Gameplay003.LEVELS")) show(*root);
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
    world()->setMasterVolume(0);
    world()->clock().setTimeScale(0);
    AdsManager::instance->showAdMobBannerTopLeft();
    AdsManager::instance->showAdmobInterstitial();
}

void Gameplay003::Resume() {
    world()->clock().setTimeScale(1);
    world()->setMasterVolume(1);
    AdsManager::instance->hideAdmobTopLeftBanner();
}

void Gameplay003::Restart() {
    world()->clock().setTimeScale(1);
    show(Loading);
    startSequence(Restartwait());
}

void Gameplay003::Home() {
    world()->clock().setTimeScale(1);
    show(Loading);
    startSequence(HomeWait());
}

void Gameplay003::Next() {
    int& level = Level_Selection::LevelNO;
    // The number of level roots is the number of city levels: past the last one the player goes home.
    const int count = static_cast<int>(LEVELS.size());
    if (level < count) {
        show(Loading);
        ++level;
        if (level != count) startSequence(Restartwait());
    }
    if (level >= count) {
        show(Loading);
        startSequence(HomeWait());
    }
}

Sequence Gameplay003::HomeWait() {
    return homeWait(Ref<Gameplay003>(this));
}
Sequence Gameplay003::Restartwait() {
    return restartWait(Ref<Gameplay003>(this));
}

Sequence Gameplay003::restartWait(Ref<Gameplay003> self) {
    co_await wait(1);
    AdsManager::instance->showAdmobInterstitial();
    co_await wait(3);
    if (!self || !self->world()) co_return;
    World& w = *self->world();
    w.loadScene(w.activeSceneIndex());
    w.setMasterVolume(1);
    AdsManager::instance->hideAdmobTopLeftBanner();
}

Sequence Gameplay003::homeWait(Ref<Gameplay003> self) {
    co_await wait(1);
    AdsManager::instance->showAdmobInterstitial();
    co_await wait(0);
    if (!self || !self->world()) co_return;
    World& w = *self->world();
    w.setMasterVolume(1);
    w.loadScene(1);
    Object* music = w.findWithTag("audio");
    if (auto* source = music ? music->getComponent<AudioSource>() : nullptr)
        source->stop();
    else
        Log::error("Gameplay003: no music object tagged \"audio\" with an audio source to stop");
    AdsManager::instance->hideAdmobTopLeftBanner();
    AdsManager::instance->hideAdmobTopRightBanner();
}

// ---- level complete --------------------------------------------------------------------------------

Sequence Gameplay003::LevelCompleted003() {
    return levelCompleted(Ref<Gameplay003>(this));
}

Sequence Gameplay003::levelCompleted(Ref<Gameplay003> self) {
    // The level's time stops with the last drop-off, not 4 s later when the panel shows it.
    if (self && self->world()) Timer_Script::freezeAll(*self->world());
    co_await wait(4);
    if (!self) co_return;
    // A replay of an earlier level never takes back an unlock; the reward is paid every time.
    const int completed = addClamped(Level_Selection::LevelNO, 1);
    keys::Level.set(std::max(keys::Level.get(), completed));
    const int cash = addClamped(keys::TotalCash.get(), kLevelReward);
    keys::TotalCash.set(cash);
    self->completeTextcash->setText(std::to_string(cash));
    show(self->Level_passed);
    if (World* w = self->world()) w->setMasterVolume(0);
    co_await wait(1);
    AdsManager::instance->showAdMobBannerTopLeft();
    AdsManager::instance->showAdmobInterstitial();
}

}  // namespace kb::game
