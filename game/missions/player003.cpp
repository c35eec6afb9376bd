#include "game/missions/player003.hpp"

#include <array>
#include <string>

#include "game/missions/stops.hpp"

namespace kb::game {

namespace {

// The city's stops: one row each, stop 1 first.
constexpr PickUpRow kCityPickUps[10] = {
    {.arrive = 8, .last = 8, .closeToBack = 4},        {.arrive = 6, .last = 11},
    {.halfSpeedFrame = true, .arrive = 6, .last = 8},  {.halfSpeedFrame = true, .arrive = 6, .last = 10},
    {.halfSpeedFrame = true, .arrive = 6, .last = 8},  {.halfSpeedFrame = true, .arrive = 6, .last = 8},
    {.halfSpeedFrame = true, .arrive = 6, .last = 8},  {.halfSpeedFrame = true, .arrive = 6, .last = 10},
    {.halfSpeedFrame = true, .arrive = 6, .last = 10}, {.halfSpeedFrame = true, .arrive = 6, .last = 15},
};

const DropOffRow* cityDropOffs() {
    static const DropOffRow stops[10] = {
        {.halfSpeedFrame = true, .drag = 5, .figures = {{0}, {1}, {2}}, .end = 9},
        {.halfSpeedFrame = true, .drag = 3, .figures = {{3}, {4}, {5}}, .end = 9},
        {.halfSpeedFrame = true, .drag = 3, .figures = {{6}, {7}}, .end = 9},
        {.halfSpeedFrame = true, .drag = 3, .figures = {{8}, {0}, {1}, {2}}, .end = 12},
        {.halfSpeedFrame = true, .drag = 3, .figures = {{9}, {10}, {11}}, .end = 10},
        {.drag = 3, .figures = {{12}, {13}, {14}, {15}}, .end = 12},
        {.drag = 3, .figures = {{16}, {17}, {18}}, .end = 12},
        {.drag = 3, .figures = {{19}, {20}, {21}, {22}}, .end = 10},
        {.drag = 3, .figures = {{23}, {24}, {25}}, .end = 10},
        {.drag = 3, .figures = {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {8, 9}}, .end = 10},
    };
    return stops;
}

using CityNamed = Sequence (Player003::*)();
constexpr std::array<CityNamed, 10> kCityPiks = {
    &Player003::Pik1003, &Player003::Pik2003, &Player003::Pik3003, &Player003::Pik4003, &Player003::Pik5003,
    &Player003::Pik6003, &Player003::Pik7003, &Player003::Pik8003, &Player003::Pik9003, &Player003::Pik10003};
constexpr std::array<CityNamed, 10> kCityDrops = {
    &Player003::Drop1003, &Player003::Drop2003, &Player003::Drop3003, &Player003::Drop4003,
    &Player003::Drop5003, &Player003::Drop6003, &Player003::Drop7003, &Player003::Drop8003,
    &Player003::Drop9003, &Player003::Drop10003};

using CityWalkers = std::vector<ObjectRef> Player003::*;
constexpr std::array<CityWalkers, 10> kCityWalkers = {
    &Player003::L1Char, &Player003::L2Char, &Player003::L3Char, &Player003::L4Char, &Player003::L5Char,
    &Player003::L6Char, &Player003::L7Char, &Player003::L8Char, &Player003::L9Char, &Player003::L10Char};

}  // namespace

void Player003::describe(Describer<Player003>& d) {
    d.field("Manager", &Player003::Manager);
    d.field("PikingPos", &Player003::PikingPos);
    d.field("Drop_pos", &Player003::Drop_pos);
    d.field("Parking", &Player003::Parking);
    for (int k = 1; k <= 10; ++k) d.field("L" + std::to_string(k) + "Char", kCityWalkers[k - 1]);
    d.field("DropChar", &Player003::DropChar);
    d.field("Arrows", &Player003::Arrows);
    d.field("Rcccam", &Player003::Rcccam);
    d.field("PlayerCam", &Player003::PlayerCam);
    d.field("controls", &Player003::controls);
    d.field("Door", &Player003::Door);
    d.field("DoorSound", &Player003::DoorSound);
}

const std::vector<ObjectRef>& Player003::walkers(int stop) const {
    return this->*kCityWalkers.at(stop - 1);
}

void Player003::onTriggerBegin(Object& other) {
    // Independent comparisons, pick-ups first, as the stops were laid out.
    for (int k = 1; k <= 10; ++k)
        if (other.compareTag("Pik" + std::to_string(k))) startSequence((this->*kCityPiks[k - 1])());
    for (int k = 1; k <= 10; ++k)
        if (other.compareTag("Drop" + std::to_string(k))) startSequence((this->*kCityDrops[k - 1])());
}

StopView Player003::stopView() const {
    return {.Arrows = &Arrows, .Parking = &Parking, .controls = controls, .Rcccam = Rcccam, .type = kType};
}

Sequence Player003::pickUp(int stop) {
    return pickUpRun(Ref<Player003>(this), stop, &kCityPickUps[stop - 1]);
}

Sequence Player003::dropOff(int stop) {
    return dropOffRun(Ref<Player003>(this), stop, &cityDropOffs()[stop - 1]);
}

}  // namespace kb::game
