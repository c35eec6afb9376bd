#include "game/missions/player004snow.hpp"

#include <array>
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

using SnowNamed = Sequence (Player004Snow::*)();
constexpr std::array<SnowNamed, 10> kSnowPiks = {
    &Player004Snow::Pik1Snow, &Player004Snow::Pik2Snow, &Player004Snow::Pik3Snow, &Player004Snow::Pik4Snow,
    &Player004Snow::Pik5Snow, &Player004Snow::Pik6003,  &Player004Snow::Pik7003,  &Player004Snow::Pik8003,
    &Player004Snow::Pik9003,  &Player004Snow::Pik10003};
constexpr std::array<SnowNamed, 10> kSnowDrops = {
    &Player004Snow::Drop1003, &Player004Snow::Drop2003, &Player004Snow::Drop3003, &Player004Snow::Drop4003,
    &Player004Snow::Drop5003, &Player004Snow::Drop6003, &Player004Snow::Drop7003, &Player004Snow::Drop8003,
    &Player004Snow::Drop9003, &Player004Snow::Drop10003};

using SnowWalkers = std::vector<ObjectRef> Player004Snow::*;
constexpr std::array<SnowWalkers, 10> kSnowWalkers = {
    &Player004Snow::L1Char, &Player004Snow::L2Char, &Player004Snow::L3Char, &Player004Snow::L4Char,
    &Player004Snow::L5Char, &Player004Snow::L6Char, &Player004Snow::L7Char, &Player004Snow::L8Char,
    &Player004Snow::L9Char, &Player004Snow::L10Char};

}  // namespace

void Player004Snow::describe(Describer<Player004Snow>& d) {
    d.field("Manager", &Player004Snow::Manager);
    d.field("PikingPos", &Player004Snow::PikingPos);
    d.field("Drop_pos", &Player004Snow::Drop_pos);
    d.field("Parking", &Player004Snow::Parking);
    for (int k = 1; k <= 10; ++k) d.field("L" + std::to_string(k) + "Char", kSnowWalkers[k - 1]);
    d.field("DropChar", &Player004Snow::DropChar);
    d.field("Arrows", &Player004Snow::Arrows);
    d.field("Rcccam", &Player004Snow::Rcccam);
    d.field("PlayerCam", &Player004Snow::PlayerCam);
    d.field("controls", &Player004Snow::controls);
    d.field("Door", &Player004Snow::Door);
    d.field("DoorSound", &Player004Snow::DoorSound);
}

const std::vector<ObjectRef>& Player004Snow::walkers(int stop) const {
    return this->*kSnowWalkers.at(stop - 1);
}

StopView Player004Snow::stopView() const {
    return {.Arrows = &Arrows, .Parking = &Parking, .controls = controls, .Rcccam = Rcccam, .type = kType};
}

void Player004Snow::onTriggerBegin(Object& other) {
    // Independent comparisons, pick-ups first, as the stops were laid out; then the snowfall.
    for (int k = 1; k <= 10; ++k)
        if (other.compareTag("Pik" + std::to_string(k))) startSequence((this->*kSnowPiks[k - 1])());
    for (int k = 1; k <= 10; ++k)
        if (other.compareTag("Drop" + std::to_string(k))) startSequence((this->*kSnowDrops[k - 1])());
    if (other.compareTag("snow")) {
        if (Manager)
            show(Manager->SnowParticale);
        else
            Log::error("Player004Snow.Manager is not set: no snowfall to show");
    }
}

// It may run on the controller (the level-0 intro starts it there), so every step first checks that
// the stop handler is still there.
Sequence Player004Snow::firstPickUp(Ref<Player004Snow> self) {
    if (!self) co_return;
    showStopCamera(*self.get());
    co_await wait(kSnowFirstPickUp.arrive);
    if (!self) co_return;
    co_await boardWalkers(self, 1, &kSnowFirstPickUp);
    if (!self) co_return;
    releaseBus(*self.get(), 1);
    setShown(self->Arrows, 0, "Player004Snow.Arrows", true);
    if (self->Manager)
        show(self->Manager->EngineStart);
    else
        Log::error("Player004Snow.Manager is not set: no engine-start button to show");
    // The end of the level-0 boarding is the end of the skip's fast-forward.
    self->world()->clock().setFixedFrameStep(0);
}

Sequence Player004Snow::pickUp(int stop) {
    return pickUpRun(Ref<Player004Snow>(this), stop, &kSnowPickUps[stop - 2]);
}

Sequence Player004Snow::dropOff(int stop) {
    return dropOffRun(Ref<Player004Snow>(this), stop, &snowDropOffs()[stop - 1]);
}

}  // namespace kb::game
