#pragma once
// Door scripts of the mission scenes: the boarding handler at the bus door, which seats an arriving
// passenger and runs a short door cycle, and the automatic door that stays open while the bus is by it.
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/meta.hpp"

namespace kb::game {

// On the trigger at the bus door. A passenger tagged "Men0" ... "Men9" who reaches it is removed, the
// seated figure of the same number is shown, and the door opens and closes once with its sounds.
class Dooropenclose : public Behaviour {
public:
    static void describe(Describer<Dooropenclose>& d);

    Ref<Animator> DoorLeft;
    std::vector<ObjectRef> sittingpersons;  // entry N shown when passenger N boards
    Ref<AudioSource> opensound;
    Ref<AudioSource> closesound;

    void onTriggerBegin(Object& other) override;

    // Door cycles: open after the first wait, close after the second.
    Sequence L1() { return doorCycle(Ref<Dooropenclose>(this), 0.9, 2.2); }
    Sequence L5() { return doorCycle(Ref<Dooropenclose>(this), 0.5, 2); }
    Sequence L8() { return doorCycle(Ref<Dooropenclose>(this), 1.1, 1.7); }

private:
    static Sequence doorCycle(Ref<Dooropenclose> self, double openAfter, double closeAfter);
};

// On a trigger by a door of the scene: holds the door open while an object tagged "Player" is inside.
class DoorTrigger : public Behaviour {
public:
    static void describe(Describer<DoorTrigger>& d);

    Ref<Animator> Door;

    void onTriggerStay(Object& other) override;
    void onTriggerEnd(Object& other) override;
};

}  // namespace kb::game
