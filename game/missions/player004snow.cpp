#include "game/missions/player004snow.hpp"

#include <string>

#include "game/missions/stops.hpp"

namespace kb::game {

namespace {

// The snow campaign's stops 2 to 10: their own drags, and a split close at stop 5.
constexpr PickUpRow kSnowPickUps[9] = {
    {.drag = 5, .arrive = 6, .last = 11},
    {.halfSpeedFrame = true, .drag = 15, .arrive = 6, .last = 8},
    {.halfSpeedFrame = true, .drag = 5, .arrive = 6, .last = 10},
    {.halfSpeedFrame = true, .drag = 10, .arrive = 6, .last = 10, .closeToBack = 2},
    {.halfSpeedFrame = true, .drag = 10, .arrive = 6, .last = 8},
    {.halfSpeedFrame = true, .drag = 10, .arrive = 6, .last = 8},
    {.halfSpeedFrame = true, .drag = 5, .arrive = 6, .last = 10},
    {.drag = 10, .arrive = 6, .last = 10},
    {.halfSpeedFrame = true, .drag = 5, .arrive = 6, .last = 15},
};

// Stop 1 is the boarding of the level-0 intro as well: it keeps the bus where it stands, and these
// are its moments.
constexpr PickUpRow kSnowFirstPickUp = {.arrive = 8, .last = 13, .closeToBack = 4, .cameraBack = 4};

// Stop 10 lets its passengers off quicker, the first with the door.
const DropOffRow* snowDropOffs() {
    static const DropOffRow stops[10] = {
        {.halfSpeedFrame = true, .drag = 5, .figures = {{0}, {1}, {2}}, .end = 6},
        {.halfSpeedFrame = true, .drag = 3, .figures = {{3}, {4}, {5}}, .end = 4},
        {.halfSpeedFrame = true, .drag = 3, .figures = {{6}, {7}}, .end = 6},
        {.halfSpeedFrame = true, .drag = 10, .figures = {{9}, {0}, {1}, {2}}, .end = 6},
        {.halfSpeedFrame = true, .drag = 3, .figures = {{9}, {10}, {11}}, .end = 10},
        {.drag = 3, .figures = {{12}, {13}, {14}, {15}}, .end = 7},
        {.drag = 3, .figures = {{16}, {17}, {18}}, .end = 6},
        {.drag = 3, .figures = {{19}, {20}, {21}, {22}}, .end = 6},
        {.drag = 3, .figures = {{23}, {24}, {25}}, .end = 10},
        {.drag = 3,
         .doorOpen = 0,
         .figureGap = 1,
         .figures = {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}},
         .end = 2},
    };
    return stops;
}

}  // namespace

void Player004Snow::describe(Describer<Player004Snow>& d) {
    d.field("Manager", &Player004Snow::Manager);
    describeShared(d);
}

void Player004Snow::onTriggerBegin(Object& other) {
    CampaignStops::onTriggerBegin(other);
    if (other.compareTag("snow")) {
        if (Manager)
            show(Manager->SnowParticale);
        else
            Log::error("Player004Snow.Manager is not set: no snowfall to show");
    }
}

// It may run on the controller (the level-0 intro starts it there), so it watches the stop handler: it
// ends at the wait where the handler goes.
Sequence Player004Snow::firstPickUp(Ref<Player004Snow> self) {
    co_await watch(self);
    showStopCamera(*self.get());
    co_await wait(kSnowFirstPickUp.arrive);
    co_await boardWalkers(self, 1, &kSnowFirstPickUp);
    releaseBus(*self.get(), 1);
    setShown(self->Arrows, 0, "Player004Snow.Arrows", true);
    if (self->Manager)
        show(self->Manager->EngineStart);
    else
        Log::error("Player004Snow.Manager is not set: no engine-start button to show");
    // The end of the level-0 boarding is the end of the skip's fast-forward.
    self->world()->clock().setFixedFrameStep(0);
}

Sequence Player004Snow::pickUpAt(int stop) {
    return stop == 1 ? Pik1Snow() : pickUp(stop);
}

Sequence Player004Snow::pickUp(int stop) {
    return pickUpRun(Ref<Player004Snow>(this), stop, &kSnowPickUps[stop - 2]);
}

Sequence Player004Snow::dropOff(int stop) {
    return dropOffRun(Ref<Player004Snow>(this), stop, &snowDropOffs()[stop - 1]);
}

}  // namespace kb::game
