/*
 * Carries out the single steps the pick-up and drop-off routines are built from: showing objects,
 * setting animation flags, sending walkers, holding the bus and placing it. The helpers keep no
 * state between calls. Apart from setShown, one that finds its object gone or a component absent
 * logs that and returns, so the calling routine goes on to its next step.
 */
#include "game/missions/stops.hpp"

#include "engine/physics/rigid_body.hpp"
#include "game/missions/element.hpp"
#include "packages/paths/path_follower.hpp"

namespace kb::game {

void setShown(const std::vector<ObjectRef>& array, int index, const std::string& field, bool on) {
    // For stop 3, pickUpRun hides Parking entry 2 * 3 - 2 = 4 and shows entry 5.
    if (const ObjectRef* o = element(array, index, field)) (*o)->setActive(on);
}

void setFlag(const ObjectRef& o, const std::string& field, const char* flag, bool on) {
    Object* obj = o.get();
    if (!obj) {
        Log::warn(field + " is gone; \"" + flag + "\" not set");
        return;
    }
    if (auto* a = obj->getComponent<Animator>())
        a->setBool(flag, on);
    else
        Log::error(field + " \"" + obj->path() + "\" has no Animator for \"" + flag + "\"");
}

// Sets the walker off along its path. One that has boarded and gone already is left alone.
void sendWalker(const ObjectRef& walker, const std::string& field) {
    Object* o = walker.get();
    if (!o) {
        Log::warn(field + " is gone; not sent");
        return;
    }
    // Flag and path are handled separately: without an Animator the walker still sets off along
    // its path.
    setFlag(walker, field, "walk", true);
    if (auto* f = o->getComponent<PathFollower>())
        f->setEnabled(true);
    else
        Log::error(field + " \"" + o->path() + "\" has no PathFollower");
}

void setBusDrag(Object& bus, float drag, const char* type) {
    if (auto* body = bus.getComponent<RigidBody>())
        body->setDrag(drag);
    else
        Log::error(std::string(type) + " on \"" + bus.path() +
                   "\": the bus has no RigidBody to set the drag of");
}

void parkAt(Object& bus, const std::vector<ObjectRef>& marks, int index, const std::string& field) {
    const ObjectRef* mark = element(marks, index, field);
    if (!mark) return;
    Object* m = mark->get();
    if (!m) {
        Log::warn(field + "[" + std::to_string(index) + "] is gone; the bus is not placed");
        return;
    }
    // The mark gives the heading as well as the place.
    bus.setPosition(m->position());
    bus.setRotation(m->rotation());
}

}  // namespace kb::game
