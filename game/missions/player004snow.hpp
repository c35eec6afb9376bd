#pragma once
// The snow stop handler on the player's bus, the twin of the city's: driving into a stop's trigger
// ("Pik1" ... "Pik10", "Drop1" ... "Drop10") hands the bus to that stop's scripted sequence, and a
// trigger tagged "snow" starts the snowfall. The first pick-up is also the boarding of the level-0 intro.
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/meta.hpp"
#include "game/missions/gameplaysnow004.hpp"
#include "game/missions/mission.hpp"

namespace kb::game {

class Player004Snow : public StopHandler {
public:
    static constexpr const char* kType = "Player004Snow";
    static void describe(Describer<Player004Snow>& d);

    Ref<GameplaySnow004> Manager;
    std::vector<ObjectRef> PikingPos;  // pick-up marks, entry k-1 for stop k
    std::vector<ObjectRef> Drop_pos;   // drop-off marks, entry k-1 for stop k
    std::vector<ObjectRef> Parking;    // entry 2k-2 is stop k's pick-up marker, 2k-1 its drop-off marker
    // The walkers of stops 1 to 10.
    std::vector<ObjectRef> L1Char, L2Char, L3Char, L4Char, L5Char, L6Char, L7Char, L8Char, L9Char, L10Char;
    std::vector<ObjectRef> DropChar;  // drop-off figures; one may serve several stops
    std::vector<ObjectRef> Arrows;    // route arrows, entries 2k-2 and 2k-1 for stop k
    ObjectRef Rcccam;
    ObjectRef PlayerCam;  // the stop camera; its animator has the flag "back"
    ObjectRef controls;
    Ref<Animator> Door;
    Ref<AudioSource> DoorSound;

    void onTriggerBegin(Object& other) override;
    StopView stopView() const override;

    // The pick-up sequences of stops 1 to 10; the first also serves the level-0 intro.
    Sequence Pik1Snow() { return firstPickUp(Ref<Player004Snow>(this)); }
    Sequence Pik2Snow() { return pickUp(2); }
    Sequence Pik3Snow() { return pickUp(3); }
    Sequence Pik4Snow() { return pickUp(4); }
    Sequence Pik5Snow() { return pickUp(5); }
    Sequence Pik6003() { return pickUp(6); }
    Sequence Pik7003() { return pickUp(7); }
    Sequence Pik8003() { return pickUp(8); }
    Sequence Pik9003() { return pickUp(9); }
    Sequence Pik10003() { return pickUp(10); }
    // The drop-off sequences of stops 1 to 10.
    Sequence Drop1003() { return dropOff(1); }
    Sequence Drop2003() { return dropOff(2); }
    Sequence Drop3003() { return dropOff(3); }
    Sequence Drop4003() { return dropOff(4); }
    Sequence Drop5003() { return dropOff(5); }
    Sequence Drop6003() { return dropOff(6); }
    Sequence Drop7003() { return dropOff(7); }
    Sequence Drop8003() { return dropOff(8); }
    Sequence Drop9003() { return dropOff(9); }
    Sequence Drop10003() { return dropOff(10); }

    // The walkers of stop k (1 to 10).
    const std::vector<ObjectRef>& walkers(int stop) const;

private:
    static Sequence firstPickUp(Ref<Player004Snow> self);
    Sequence pickUp(int stop);
    Sequence dropOff(int stop);
};

}  // namespace kb::game
