/*
 * Seats passengers who reach the bus door and works the animated doors through their "open" and
 * "close" flags. A boarding trigger shows the seated figure, starts a timed door cycle and removes
 * the walker, while the scene door simply follows whether the player is inside its trigger.
 */
#include "game/missions/doors.hpp"

#include <string>

#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "game/missions/element.hpp"

namespace kb::game {

void Dooropenclose::describe(Describer<Dooropenclose>& d) {
    d.field("DoorLeft", &Dooropenclose::DoorLeft);
    d.field("sittingpersons", &Dooropenclose::sittingpersons);
    d.field("opensound", &Dooropenclose::opensound);
    d.field("closesound", &Dooropenclose::closesound);
}

void Dooropenclose::onTriggerBegin(Object& other) {
    for (int n = 0; n <= 9; ++n) {
        if (!other.compareTag("Men" + std::to_string(n))) continue;
        // "Men3" shows entry 3. If the array is too short the error is logged, and the door cycle
        // and the removal still go ahead.
        if (const ObjectRef* seated = element(sittingpersons, n, "Dooropenclose.sittingpersons"))
            (*seated)->setActive(true);
        startSequence(L1());
        if (World* w = world()) w->destroy(&other);
    }
}

// The waits add up: L1 opens at 0.9 s and closes 2.2 s later, at 3.1 s.
Sequence Dooropenclose::doorCycle(Ref<Dooropenclose> self, double openAfter, double closeAfter) {
    co_await wait(openAfter);
    co_await watch(self);
    self->opensound->play();
    // The two flags are kept opposite, so both change at each step.
    self->DoorLeft->setBool("open", true);
    self->DoorLeft->setBool("close", false);
    Log::info("yes");
    co_await wait(closeAfter);
    self->DoorLeft->setBool("close", true);
    self->DoorLeft->setBool("open", false);
    self->closesound->play();
}

void DoorTrigger::describe(Describer<DoorTrigger>& d) {
    d.field("Door", &DoorTrigger::Door);
}

// Setting the flag again on each stay call changes nothing once it is true.
void DoorTrigger::onTriggerStay(Object& other) {
    if (other.compareTag("Player")) Door->setBool("open", true);
}

void DoorTrigger::onTriggerEnd(Object& other) {
    if (other.compareTag("Player")) Door->setBool("open", false);
}

}  // namespace kb::game
