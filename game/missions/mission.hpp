#pragma once
// What the two campaigns' mission controllers and stop handlers have in common. The driving aids (the
// route guidance, the autopilot) read a level through these small views, whichever campaign it is, and
// the controllers share their set-up helpers and their pause, restart, home, next and level-complete
// sequences here. Each campaign's classes keep their own fields; a view only points at them.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/meta.hpp"
#include "engine/core/object.hpp"

namespace kb {
class Label;
class Material;
class Texture;
}  // namespace kb

namespace kb::game {

struct IntKey;

// To show or hide an object is to activate or deactivate it.
inline void show(const ObjectRef& o) {
    o->setActive(true);
}
inline void hide(const ObjectRef& o) {
    o->setActive(false);
}
// Gives `who` the mark's position, then its rotation; a mark that is gone leaves it where it is.
void placeAt(const ObjectRef& who, const ObjectRef& mark);

// A stop handler's fields that the driving aids read.
struct StopView {
    const std::vector<ObjectRef>* Arrows = nullptr;   // route arrows, entries 2k-2 and 2k-1 for stop k
    const std::vector<ObjectRef>* Parking = nullptr;  // bay markers, the same entries
    ObjectRef controls;                               // shown while the player has the bus
    ObjectRef Rcccam;
    const char* type = "";  // "Player003", for messages
    explicit operator bool() const { return Arrows && Parking; }
};

// The stop handler on the player's bus, of either campaign.
class StopHandler : public Behaviour {
public:
    virtual StopView stopView() const { return {}; }
};

// A mission controller's fields that the driving aids and the shared sequences read.
struct MissionView {
    ObjectRef Player;  // the player's bus
    ObjectRef Skipbtn;
    ObjectRef Loading;
    ObjectRef Level_passed;
    ObjectRef Level_failed;
    ObjectRef Pic;  // the "follow the arrows" banner, where the campaign has one
    Ref<Label> completeTextcash;
    Ref<Label> LevelNo;      // the level number counted from 1
    std::size_t levels = 0;  // the level roots of the scene
    const StopHandler* stops = nullptr;
    const char* type = "";  // "Gameplay003", for messages
};

// The mission controller of either campaign.
class MissionController : public Behaviour {
public:
    virtual MissionView missionView() const { return {}; }

    // The sequences every controller runs on itself before a scene load; each campaign names them.
    virtual Sequence HomeWait();
    virtual Sequence Restartwait();

protected:
    // The livery `livery` of `textures` on both bus materials, lit windows included.
    void dressBus(const std::vector<Texture*>& textures, Material* m1, Material* m2, int livery) const;
    // Keeps `level` within the `count` level roots of the scene: a number outside them (after Next on
    // the last level, or free mode after that) plays the nearest level, with one error line.
    void settleLevel(int& level, std::size_t count, const char* levelName) const;
    // Puts the bus on the level's start point and shows the level's root.
    void placeBusForLevel(const ObjectRef& bus, const std::vector<ObjectRef>& starts,
                          const std::vector<ObjectRef>& roots, int level) const;

    // The buttons' shared parts.
    void pauseLevel();
    void resumeLevel();
    void restartLevel();
    void goHome();
    void nextLevel(int& level, std::size_t count);

    // The reload after a restart or next; the way home (`playMusic`: the tagged music source is played
    // there, else stopped); the level-complete sequence storing `key` = max(stored, *level + 1).
    static Sequence restartWait(Ref<MissionController> self);
    static Sequence homeWait(Ref<MissionController> self, bool playMusic);
    static Sequence levelCompleted(Ref<MissionController> self, const IntKey* key, const int* level);

    std::string field(const char* name) const;  // "Gameplay003.posstions"
};

// The stop handler of a controller's level, or an empty view.
StopView stopsOf(const MissionController* controller);

}  // namespace kb::game
