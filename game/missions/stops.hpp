#pragma once
// The stop routines both campaigns' stop handlers share. A stop is one row of its campaign's pick-up or
// drop-off table, every figure that differs between stops or campaigns a named field of it; one routine
// runs any row on either handler (any class with the stop handler's fields, by their names).
#include <cstddef>
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/meta.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"

namespace kb::game {

struct PickUpRow {
    bool halfSpeedFrame = false;  // one frame at half speed before the bus is placed
    float drag = 5;               // holds the bus while it stands
    double arrive = 6;            // from placing the bus to opening the door
    double doorOpen = 2;          // from opening the door to the first walker
    double walkerGap = 2;         // between two walkers setting off
    double last = 8;              // from the last walker setting off to closing the door
    double closeToBack = 0;       // from closing the door to the stop camera going back (a split close)
    double cameraBack = 6;        // from the camera going back to the bus being given back
};

struct DropOffRow {
    bool halfSpeedFrame = false;
    float drag = 3;
    double arrive = 6;                      // from placing the bus to opening the door
    double doorOpen = 2;                    // from opening the door to the first figures (0: with the door)
    double figureGap = 2;                   // between two groups of figures
    std::vector<std::vector<int>> figures;  // DropChar entries shown together, group after group
    double end = 10;                        // from the last group to the level-complete sequence
};

// Helpers of the routines; `field` names the array in messages ("Player003.Parking").
void setShown(const std::vector<ObjectRef>& array, int index, const std::string& field, bool on);
void setFlag(const ObjectRef& o, const std::string& field, const char* flag, bool on);
void sendWalker(const ObjectRef& walker, const std::string& field);
void setBusDrag(Object& bus, float drag, const char* type);
void parkAt(Object& bus, const std::vector<ObjectRef>& marks, int index, const std::string& field);

// Takes the bus from the player: the controls go and the drag holds the bus; where the row has a
// half-speed frame, the caller waits it out.
template <class H>
void holdBus(H& h, float drag, bool halfSpeedFrame) {
    h.controls->setActive(false);
    setBusDrag(*h.object(), drag, H::kType);
    if (halfSpeedFrame) h.world()->clock().setTimeScale(0.5);
}

// The stop camera takes over from the vehicle camera, at normal speed.
template <class H>
void showStopCamera(H& h) {
    h.Rcccam->setActive(false);
    h.PlayerCam->setActive(true);
    h.world()->clock().setTimeScale(1);
}

// The boarding of stop k, from opening the door to the stop camera's way back: a part of a pick-up,
// awaited by it. Each step starts by checking the handler is still there, so no step works on a
// stand-in; the caller checks again when it resumes.
template <class H>
Sequence boardWalkers(Ref<H> self, int k, const PickUpRow* row) {
    const PickUpRow& stop = *row;
    const std::string type = H::kType;
    co_await watch(self);
    self->DoorSound->play();
    self->Door->setBool("open", true);
    co_await wait(stop.doorOpen);

    const std::string walkerField = type + ".L" + std::to_string(k) + "Char";
    const std::vector<ObjectRef> walkers = self->walkers(k);
    if (walkers.empty()) Log::error(walkerField + " is empty: nobody to pick up");
    for (std::size_t i = 0; i < walkers.size(); ++i) {
        sendWalker(walkers[i], walkerField + "[" + std::to_string(i) + "]");
        co_await wait(i + 1 < walkers.size() ? stop.walkerGap : stop.last);
    }
    if (walkers.empty()) {
        co_await wait(stop.last);
    }

    self->Door->setBool("close", true);
    self->DoorSound->play();
    if (stop.closeToBack > 0) {
        co_await wait(stop.closeToBack);
    }
    setFlag(self->PlayerCam, type + ".PlayerCam", "back", true);
    co_await wait(stop.cameraBack);
}

// The end of a pick-up: the drag lets go, the stop's walkers (boarded and gone, or not) are hidden and
// the vehicle camera is back.
template <class H>
void releaseBus(H& h, int k) {
    setBusDrag(*h.object(), 0, H::kType);
    for (const ObjectRef& walker : h.walkers(k)) walker->setActive(false);
    h.PlayerCam->setActive(false);
    h.Rcccam->setActive(true);
}

// The pick-up of stop k on handler H. The row lives in a static table.
template <class H>
Sequence pickUpRun(Ref<H> self, int k, const PickUpRow* row) {
    const PickUpRow& stop = *row;
    const std::string type = H::kType;
    co_await watch(self);
    holdBus(*self.get(), stop.drag, stop.halfSpeedFrame);
    if (stop.halfSpeedFrame) {
        co_await wait(0);
    }
    setShown(self->Parking, 2 * k - 2, type + ".Parking", false);
    setShown(self->Parking, 2 * k - 1, type + ".Parking", true);
    setShown(self->Arrows, 2 * k - 2, type + ".Arrows", false);
    setShown(self->Arrows, 2 * k - 1, type + ".Arrows", true);
    parkAt(*self->object(), self->PikingPos, k - 1, type + ".PikingPos");
    showStopCamera(*self.get());
    co_await wait(stop.arrive);
    co_await boardWalkers(self, k, row);
    releaseBus(*self.get(), k);
    self->controls->setActive(true);
}

// The drop-off of stop k on handler H; it ends by starting the controller's level-complete sequence on
// the handler.
template <class H>
Sequence dropOffRun(Ref<H> self, int k, const DropOffRow* row) {
    const DropOffRow& stop = *row;
    const std::string type = H::kType;
    co_await watch(self);
    holdBus(*self.get(), stop.drag, stop.halfSpeedFrame);
    if (stop.halfSpeedFrame) {
        co_await wait(0);
    }
    setShown(self->Parking, 2 * k - 1, type + ".Parking", false);
    parkAt(*self->object(), self->Drop_pos, k - 1, type + ".Drop_pos");
    showStopCamera(*self.get());
    co_await wait(stop.arrive);
    self->DoorSound->play();
    self->Door->setBool("open", true);
    self->Door->setBool("close", false);
    if (stop.doorOpen > 0) {
        co_await wait(stop.doorOpen);
    }

    for (std::size_t g = 0; g < stop.figures.size(); ++g) {
        for (int entry : stop.figures[g]) setShown(self->DropChar, entry, type + ".DropChar", true);
        co_await wait(g + 1 < stop.figures.size() ? stop.figureGap : stop.end);
    }

    if (!self->Manager) {
        Log::error(type + ".Manager is not set: the level cannot be completed");
        co_return;
    }
    self->startSequence(self->Manager->LevelCompleted003());
}

}  // namespace kb::game
