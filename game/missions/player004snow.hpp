#pragma once
// The snow stop handler on the player's bus, the twin of the city's: driving into a stop's trigger
// ("Pik1" ... "Pik10", "Drop1" ... "Drop10") hands the bus to that stop's scripted sequence, and a
// trigger tagged "snow" starts the snowfall. The first pick-up is also the boarding of the level-0 intro.
#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/meta.hpp"
#include "game/missions/gameplaysnow004.hpp"
#include "game/missions/mission.hpp"

namespace kb::game {

class Player004Snow : public CampaignStops {
public:
    static constexpr const char* kType = "Player004Snow";
    static void describe(Describer<Player004Snow>& d);
    Player004Snow() : CampaignStops(kType) {}

    Ref<GameplaySnow004> Manager;

    // Stops 1 to 10 as CampaignStops, and a trigger tagged "snow" starts the snowfall.
    void onTriggerBegin(Object& other) override;

    // The pick-up sequences of stops 1 to 5 (6 to 10 are CampaignStops'); the first also serves the
    // level-0 intro.
    Sequence Pik1Snow() { return firstPickUp(Ref<Player004Snow>(this)); }
    Sequence Pik2Snow() { return pickUp(2); }
    Sequence Pik3Snow() { return pickUp(3); }
    Sequence Pik4Snow() { return pickUp(4); }
    Sequence Pik5Snow() { return pickUp(5); }

private:
    static Sequence firstPickUp(Ref<Player004Snow> self);
    Sequence pickUpAt(int stop) override;
    Sequence pickUp(int stop) override;
    Sequence dropOff(int stop) override;
};

}  // namespace kb::game
