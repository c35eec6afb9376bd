#pragma once
// The city stop handler on the player's bus. Driving into a stop's trigger ("Pik1" ... "Pik10",
// "Drop1" ... "Drop10") hands the bus to that stop's scripted sequence: the pick-up parks the bus, opens
// the door, sends the stop's walkers to the bus and gives the bus back; the drop-off parks the bus, shows
// the alighted passengers and starts the controller's level-complete sequence.
#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/meta.hpp"
#include "game/missions/gameplay003.hpp"
#include "game/missions/mission.hpp"

namespace kb::game {

class Player003 : public CampaignStops {
public:
    static constexpr const char* kType = "Player003";
    static void describe(Describer<Player003>& d);
    Player003() : CampaignStops(kType) {}

    Ref<Gameplay003> Manager;

    // The pick-up sequences of stops 1 to 5 (6 to 10 are CampaignStops').
    Sequence Pik1003() { return pickUp(1); }
    Sequence Pik2003() { return pickUp(2); }
    Sequence Pik3003() { return pickUp(3); }
    Sequence Pik4003() { return pickUp(4); }
    Sequence Pik5003() { return pickUp(5); }

private:
    Sequence pickUp(int stop) override;
    Sequence dropOff(int stop) override;
};

}  // namespace kb::game
