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
    Sequence Pik1Snow();
    Sequence Pik2Snow();
    Sequence Pik3Snow();
    Sequence Pik4Snow();
    Sequence Pik5Snow();
    Sequence Pik6003();
    Sequence Pik7003();
    Sequence Pik8003();
    Sequence Pik9003();
    Sequence Pik10003();
    // The drop-off sequences of stops 1 to 10.
    Sequence Drop1003();
    Sequence Drop2003();
    Sequence Drop3003();
    Sequence Drop4003();
    Sequence Drop5003();
    Sequence Drop6003();
    Sequence Drop7003();
    Sequence Drop8003();
    Sequence Drop9003();
    Sequence Drop10003();

    // The walkers of stop k (1 to 10).
    const std::vector<ObjectRef>& walkers(int stop) const;

private:
    static Sequence firstPickUp(Ref<Player004Snow> self);
    Sequence pickUp(int stop);
    Sequence dropOff(int stop);
};

}  // namespace kb::game
