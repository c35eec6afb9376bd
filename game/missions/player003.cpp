#include "game/missions/player003.hpp"

#include <array>
#include <string>

#include "engine/core/world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/platform/log.hpp"
#include "game/missions/element.hpp"
#include "packages/paths/path_follower.hpp"

namespace kb::game {

namespace {

// How each stop's sequences are timed. The stops share one pick-up and one drop-off routine; only
// these figures differ between them.
struct PickUpStop {
    bool halfSpeedFrame;  // one frame at half speed before the bus is placed
    double arrive;        // from placing the bus to opening the door
    double last;          // from the last walker setting off to closing the door
    bool splitClose;      // close, wait 4, then the stop camera goes back (stop 1)
};

struct DropOffStop {
    bool halfSpeedFrame;
    float drag;
    std::vector<std::vector<int>> figures;  // DropChar entries shown together, group after group
    double end;                             // from the last group to the level-complete sequence
};

constexpr double kWalkerGap = 2;  // between walkers, and between figure groups
constexpr double kDoorOpen = 2;   // from opening the door to the first walker or figure
constexpr double kCameraBack = 6;
constexpr double kSplitClose = 4;
constexpr float kPickUpDrag = 5;

constexpr std::array<PickUpStop, 10> kPickUps = {{
    {false, 8, 8, true},
    {false, 6, 11, false},
    {true, 6, 8, false},
    {true, 6, 10, false},
    {true, 6, 8, false},
    {true, 6, 8, false},
    {true, 6, 8, false},
    {true, 6, 10, false},
    {true, 6, 10, false},
    {true, 6, 15, false},
}};

const std::array<DropOffStop, 10>& dropOffs() {
    static const std::array<DropOffStop, 10> stops = {{
        {true, 5, {{0}, {1}, {2}}, 9},
        {true, 3, {{3}, {4}, {5}}, 9},
        {true, 3, {{6}, {7}}, 9},
        {true, 3, {{8}, {0}, {1}, {2}}, 12},
        {true, 3, {{9}, {10}, {11}}, 10},
        {false, 3, {{12}, {13}, {14}, {15}}, 12},
        {false, 3, {{16}, {17}, {18}}, 12},
        {false, 3, {{19}, {20}, {21}, {22}}, 10},
        {false, 3, {{23}, {24}, {25}}, 10},
        {false, 3, {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {8, 9}}, 10},
    }};
    return stops;
}

using Named = Sequence (Player003::*)();
constexpr std::array<Named, 10> kPikSequences = {
    &Player003::Pik1003, &Player003::Pik2003, &Player003::Pik3003, &Player003::Pik4003, &Player003::Pik5003,
    &Player003::Pik6003, &Player003::Pik7003, &Player003::Pik8003, &Player003::Pik9003, &Player003::Pik10003};
constexpr std::array<Named, 10> kDropSequences = {
    &Player003::Drop1003, &Player003::Drop2003, &Player003::Drop3003, &Player003::Drop4003,
    &Player003::Drop5003, &Player003::Drop6003, &Player003::Drop7003, &Player003::Drop8003,
    &Player003::Drop9003, &Player003::Drop10003};

using Walkers = std::vector<ObjectRef> Player003::*;
constexpr std::array<Walkers, 10> kWalkers = {
    &Player003::L1Char, &Player003::L2Char, &Player003::L3Char, &Player003::L4Char, &Player003::L5Char,
    &Player003::L6Char, &Player003::L7Char, &Player003::L8Char, &Player003::L9Char, &Player003::L10Char};

void setShown(const std::vector<ObjectRef>& array, int index, const char* field, bool on) {
    if (const ObjectRef* o = element(array, index, field)) (*o)->setActive(on);
}

void setFlag(const ObjectRef& o, const char* field, const char* flag, bool on) {
    Object* obj = o.get();
    if (!obj) {
        Log::warn(std::string(field) + " is gone; \"" + flag + "\" not set");
        return;
    }
    if (auto* a = obj->getComponent<Animator>())
        a->setBool(flag, on);
    else
        Log::error(std::string(field) + " \"" + obj->path() + "\" has no Animator for \"" + flag + "\"");
}

std::string walkerField(int stop, std::size_t i) {
    return "Player003.L" + std::to_string(stop) + "Char[" + std::to_string(i) + "]";
}

// Sets the walker off along its path. One that has boarded and gone already is left alone.
void sendWalker(const ObjectRef& walker, int stop, std::size_t i) {
    Object* o = walker.get();
    if (!o) {
        Log::warn(walkerField(stop, i) + " is gone; not sent");
        return;
    }
    setFlag(walker, walkerField(stop, i).c_str(), "walk", true);
    if (auto* f = o->getComponent<PathFollower>())
        f->setEnabled(true);
    else
        Log::error(walkerField(stop, i) + " \"" + o->path() + "\" has no PathFollower");
}

}  // namespace

void Player003::describe(Describer<Player003>& d) {
    d.field("Manager", &Player003::Manager);
    d.field("PikingPos", &Player003::PikingPos);
    d.field("Drop_pos", &Player003::Drop_pos);
    d.field("Parking", &Player003::Parking);
    for (int k = 1; k <= 10; ++k) d.field("L" + std::to_string(k) + "Char", kWalkers[k - 1]);
    d.field("DropChar", &Player003::DropChar);
    d.field("Arrows", &Player003::Arrows);
    d.field("Rcccam", &Player003::Rcccam);
    d.field("PlayerCam", &Player003::PlayerCam);
    d.field("controls", &Player003::controls);
    d.field("Door", &Player003::Door);
    d.field("DoorSound", &Player003::DoorSound);
}

const std::vector<ObjectRef>& Player003::walkers(int stop) const {
    return this->*kWalkers.at(stop - 1);
}

void Player003::onTriggerBegin(Object& other) {
    // Independent comparisons, pick-ups first, as the stops were laid out.
    for (int k = 1; k <= 10; ++k)
        if (other.compareTag("Pik" + std::to_string(k))) startSequence((this->*kPikSequences[k - 1])());
    for (int k = 1; k <= 10; ++k)
        if (other.compareTag("Drop" + std::to_string(k))) startSequence((this->*kDropSequences[k - 1])());
}

void Player003::setBusDrag(float drag) {
    if (auto* body = object()->getComponent<RigidBody>())
        body->setDrag(drag);
    else
        Log::error("Player003 on \"" + object()->path() + "\": the bus has no RigidBody to set the drag of");
}

void Player003::parkAt(const std::vector<ObjectRef>& marks, int index, const char* field) {
    const ObjectRef* mark = element(marks, index, field);
    if (!mark) return;
    Object* m = mark->get();
    if (!m) {
        Log::warn(std::string(field) + "[" + std::to_string(index) + "] is gone; the bus is not placed");
        return;
    }
    object()->setPosition(m->position());
    object()->setRotation(m->rotation());
}

// Each step starts by checking the stop handler is still there, so no step works on a stand-in.
Sequence Player003::pickUp(Ref<Player003> self, int k) {
    const PickUpStop stop = kPickUps.at(k - 1);
    if (!self) co_return;
    self->controls->setActive(false);
    self->setBusDrag(kPickUpDrag);
    if (stop.halfSpeedFrame) {
        self->world()->clock().setTimeScale(0.5);
        co_await wait(0);
        if (!self) co_return;
    }
    setShown(self->Parking, 2 * k - 2, "Player003.Parking", false);
    setShown(self->Parking, 2 * k - 1, "Player003.Parking", true);
    setShown(self->Arrows, 2 * k - 2, "Player003.Arrows", false);
    setShown(self->Arrows, 2 * k - 1, "Player003.Arrows", true);
    self->parkAt(self->PikingPos, k - 1, "Player003.PikingPos");
    self->Rcccam->setActive(false);
    self->PlayerCam->setActive(true);
    self->world()->clock().setTimeScale(1);
    co_await wait(stop.arrive);
    if (!self) co_return;
    self->DoorSound->play();
    self->Door->setBool("open", true);
    co_await wait(kDoorOpen);
    if (!self) co_return;

    // The walkers as they are now: the last step hides these same ones, boarded (gone) or not.
    const std::vector<ObjectRef> walkers = self->walkers(k);
    if (walkers.empty()) Log::error("Player003.L" + std::to_string(k) + "Char is empty: nobody to pick up");
    for (std::size_t i = 0; i < walkers.size(); ++i) {
        sendWalker(walkers[i], k, i);
        co_await wait(i + 1 < walkers.size() ? kWalkerGap : stop.last);
        if (!self) co_return;
    }
    if (walkers.empty()) {
        co_await wait(stop.last);
        if (!self) co_return;
    }

    self->Door->setBool("close", true);
    self->DoorSound->play();
    if (stop.splitClose) {
        co_await wait(kSplitClose);
        if (!self) co_return;
    }
    setFlag(self->PlayerCam, "Player003.PlayerCam", "back", true);
    co_await wait(kCameraBack);
    if (!self) co_return;

    self->setBusDrag(0);
    for (const ObjectRef& walker : walkers) walker->setActive(false);
    self->PlayerCam->setActive(false);
    self->Rcccam->setActive(true);
    self->controls->setActive(true);
}

Sequence Player003::dropOff(Ref<Player003> self, int k) {
    // A reference into the static table: g++ 12 mis-copies this aggregate into a coroutine frame.
    const DropOffStop& stop = dropOffs().at(k - 1);
    if (!self) co_return;
    self->controls->setActive(false);
    self->setBusDrag(stop.drag);
    if (stop.halfSpeedFrame) {
        self->world()->clock().setTimeScale(0.5);
        co_await wait(0);
        if (!self) co_return;
    }
    setShown(self->Parking, 2 * k - 1, "Player003.Parking", false);
    self->parkAt(self->Drop_pos, k - 1, "Player003.Drop_pos");
    self->Rcccam->setActive(false);
    self->PlayerCam->setActive(true);
    self->world()->clock().setTimeScale(1);
    co_await wait(6);
    if (!self) co_return;
    self->DoorSound->play();
    self->Door->setBool("open", true);
    self->Door->setBool("close", false);
    co_await wait(kDoorOpen);
    if (!self) co_return;

    for (std::size_t g = 0; g < stop.figures.size(); ++g) {
        for (int entry : stop.figures[g]) setShown(self->DropChar, entry, "Player003.DropChar", true);
        co_await wait(g + 1 < stop.figures.size() ? kWalkerGap : stop.end);
        if (!self) co_return;
    }

    if (!self->Manager) {
        Log::error("Player003.Manager is not set: the level cannot be completed");
        co_return;
    }
    self->startSequence(self->Manager->LevelCompleted003());
}

}  // namespace kb::game
