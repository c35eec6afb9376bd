/*
 * Carries the work that both campaigns' controllers share: dressing and placing the bus, keeping
 * the level number in range, pausing, and changing scene after a delay. settleLevel() has to come
 * before placeBusForLevel(), which looks up by the settled number. The restart, home and next
 * buttons show the loading screen and start a sequence that waits and then loads a scene. Those
 * sequences hold a Ref and test it after waiting, since the controller may go while they are
 * suspended. Campaign fields are reached through missionView().
 */
#include "game/missions/mission.hpp"

#include <algorithm>
#include <climits>

#include "engine/audio/audio.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/material.hpp"
#include "engine/ui/widgets.hpp"
#include "game/ads/ads_manager.hpp"
#include "game/missions/element.hpp"
#include "game/missions/timer_script.hpp"
#include "game/state/keys.hpp"

namespace kb::game {

namespace {

constexpr int kLevelReward = 1000;

// Adds in a wider type, since overflow of a signed int is undefined. INT_MAX - 500 plus 1000 gives
// INT_MAX instead of a negative balance.
int addClamped(int a, int b) {
    long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

}  // namespace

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

// A missing controller and a controller without a stop handler both give the empty view, which
// tests false, so callers need a single check.
StopView stopsOf(const MissionController* controller) {
    const StopHandler* stops = controller ? controller->missionView().stops : nullptr;
    return stops ? stops->stopView() : StopView{};
}

// The type comes from the campaign's own view, so shared errors name the right class, for example
// "GameplaySnow004.LEVELS".
std::string MissionController::field(const char* name) const {
    return std::string(missionView().type) + "." + name;
}

Sequence MissionController::HomeWait() {
    return homeWait(Ref<MissionController>(this), false);
}
Sequence MissionController::Restartwait() {
    return restartWait(Ref<MissionController>(this));
}

// ---- set-up ----------------------------------------------------------------------------------------

void MissionController::dressBus(const std::vector<Texture*>& textures, Material* m1, Material* m2,
                                 int livery) const {
    Texture* const* tex = element(textures, livery, field("BusTextures"));
    if (!tex) return;
    // One missing material is reported, but the other is still dressed.
    if (!m1 || !m2) Log::error(field("material1") + " or material2 is not set");
    for (Material* m : {m1, m2})
        if (m) m->setMainTexture(*tex);
    // The emission map has to change along with the main texture, or the lit parts would keep
    // showing the previous one.
    for (Material* m : {m1, m2})
        if (m) m->setTexture("_EmissionMap", *tex);
}

void MissionController::settleLevel(int& level, std::size_t levels, const char* levelName) const {
    const int count = static_cast<int>(levels);
    // With no levels there is no nearest one, as count - 1 would be -1, so the number is left as
    // it is.
    if (count == 0) {
        Log::error(field("LEVELS") + " is empty: the scene has no levels");
    } else if (level < 0 || level >= count) {
        // With ten levels, -1 becomes 0 and 12 becomes 9.
        const int nearest = level < 0 ? 0 : count - 1;
        Log::error(std::string("Level_Selection.") + levelName + " " + std::to_string(level) +
                   " is outside the levels 0 to " + std::to_string(count - 1) + " of " + field("LEVELS") +
                   "; setting up level " + std::to_string(nearest));
        level = nearest;
    }
}

void MissionController::placeBusForLevel(const ObjectRef& bus, const std::vector<ObjectRef>& starts,
                                         const std::vector<ObjectRef>& roots, int level) const {
    // The two lookups are independent: without a start point the bus stays where it is, and the
    // level's root is still shown.
    if (const ObjectRef* mark = element(starts, level, field("posstions"))) placeAt(bus, *mark);
    if (const ObjectRef* root = element(roots, level, field("LEVELS"))) show(*root);
}

// ---- buttons ---------------------------------------------------------------------------------------

void MissionController::pauseLevel() {
    world()->setMasterVolume(0);
    world()->clock().setTimeScale(0);
    AdsManager::instance->showAdMobBannerTopLeft();
    AdsManager::instance->showAdmobInterstitial();
}

void MissionController::resumeLevel() {
    world()->clock().setTimeScale(1);
    world()->setMasterVolume(1);
    AdsManager::instance->hideAdmobTopLeftBanner();
}

void MissionController::restartLevel() {
    // A pause leaves the time scale at 0, so time is set running again before a sequence that
    // waits is started.
    world()->clock().setTimeScale(1);
    show(missionView().Loading);
    startSequence(Restartwait());
}

void MissionController::goHome() {
    world()->clock().setTimeScale(1);
    show(missionView().Loading);
    startSequence(HomeWait());
}

// The number of level roots is the number of levels: past the last one the player goes home.
void MissionController::nextLevel(int& level, std::size_t levels) {
    const int count = static_cast<int>(levels);
    if (level < count) {
        show(missionView().Loading);
        ++level;
        // With ten levels, 8 becomes 9 and reloads. 9 becomes 10, which skips this restart and
        // falls through to the way home below, so only one of the two sequences starts. The number
        // then stays at 10 until settleLevel() brings it back to 9.
        if (level != count) startSequence(Restartwait());
    }
    if (level >= count) {
        show(missionView().Loading);
        startSequence(HomeWait());
    }
}

// ---- sequences -------------------------------------------------------------------------------------

Sequence MissionController::restartWait(Ref<MissionController> self) {
    co_await wait(1);
    AdsManager::instance->showAdmobInterstitial();
    co_await wait(3);
    // Four seconds have passed, so both the controller and its world are tested again before use.
    if (!self || !self->world()) co_return;
    World& w = *self->world();
    // Reloading the active scene runs the controller's start() again, which picks up the level
    // number that nextLevel() has changed.
    w.loadScene(w.activeSceneIndex());
    w.setMasterVolume(1);
    AdsManager::instance->hideAdmobTopLeftBanner();
}

Sequence MissionController::homeWait(Ref<MissionController> self, bool playMusic) {
    co_await wait(1);
    AdsManager::instance->showAdmobInterstitial();
    co_await wait(0);
    if (!self || !self->world()) co_return;
    World& w = *self->world();
    w.setMasterVolume(1);
    w.loadScene(1);
    // The tagged music object survives scene loads, so it can still be looked up after the load
    // has been asked for.
    Object* music = w.findWithTag("audio");
    if (auto* source = music ? music->getComponent<AudioSource>() : nullptr) {
        if (playMusic)
            source->play();
        else
            source->stop();
    } else {
        Log::error(std::string(self->missionView().type) +
                   ": no music object tagged \"audio\" with an audio source to " +
                   (playMusic ? "play" : "stop"));
    }
    AdsManager::instance->hideAdmobTopLeftBanner();
    AdsManager::instance->hideAdmobTopRightBanner();
}

Sequence MissionController::levelCompleted(Ref<MissionController> self, const IntKey* key, const int* level) {
    // The level's time stops with the last drop-off, not 4 s later when the panel shows it.
    if (self && self->world()) Timer_Script::freezeAll(*self->world());
    co_await wait(4);
    if (!self) co_return;
    // A replay of an earlier level never takes back an unlock; the reward is paid every time.
    const int completed = addClamped(*level, 1);
    // With 6 stored, replaying level 2 gives 3 and keeps 6, while finishing level 6 stores 7.
    key->set(std::max(key->get(), completed));
    const int cash = addClamped(keys::TotalCash.get(), kLevelReward);
    keys::TotalCash.set(cash);
    // Taken after the wait, so the view holds the controller's present fields.
    const MissionView v = self->missionView();
    v.completeTextcash->setText(std::to_string(cash));
    show(v.Level_passed);
    if (World* w = self->world()) w->setMasterVolume(0);
    co_await wait(1);
    // Nothing from here on touches the controller, so self needs no further test after the last
    // wait.
    AdsManager::instance->showAdMobBannerTopLeft();
    AdsManager::instance->showAdmobInterstitial();
}

}  // namespace kb::game
