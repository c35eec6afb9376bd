/*
 * Describes the city's ten stops as two tables and passes the matching row, with the stop number,
 * to the campaign's shared pick-up and drop-off runs. Both tables have static storage because the
 * runs receive a pointer to their row and go on after the call that started them.
 */
#include "game/missions/player003.hpp"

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

// The table is built on the first call and kept until the program ends, so a row pointer stays
// valid through a whole drop-off.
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

}  // namespace

void Player003::describe(Describer<Player003>& d) {
    d.field("Manager", &Player003::Manager);
    describeShared(d);
}

Sequence Player003::pickUp(int stop) {
    // Stops count from 1 and rows from 0, so stop must be 1 to 10: stop 1 reads row 0 and stop 10
    // reads row 9.
    return pickUpRun(Ref<Player003>(this), stop, &kCityPickUps[stop - 1]);
}

Sequence Player003::dropOff(int stop) {
    // The same numbering as in pickUp(). Stop 10 reads the longest row, nine figure entries, the
    // last of which holds both 8 and 9.
    return dropOffRun(Ref<Player003>(this), stop, &cityDropOffs()[stop - 1]);
}

}  // namespace kb::game
