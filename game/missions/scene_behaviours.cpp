/*
 * Small scene scripts that work independently of one another: trigger reactions, a timed lightning
 * loop, the large map's switch, texture scrolling, rotation helpers, the speed display and a
 * placement on enabling. They take their targets from fields set in the scene or from their own
 * object. Most skip a target that is not set, and some also log an error when they start.
 */
#include "game/missions/scene_behaviours.hpp"

#include <cmath>
#include <string>

#include "engine/core/field_json.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/material.hpp"
#include "engine/time/random.hpp"
#include "packages/vehicle/vehicle_controller.hpp"

namespace kb::game {

namespace {

void setShown(const ObjectRef& o, bool on) {
    // An unset reference is passed over quietly, so callers need no check of their own.
    if (Object* p = o.get()) p->setActive(on);
}

float gameSeconds(const Behaviour& b) {
    return static_cast<float>(b.world()->clock().deltaTime());
}

}  // namespace

// ---- cp and Destroy ------------------------------------------------------------------------------

void cp::describe(Describer<cp>&) {}

void cp::onTriggerBegin(Object& other) {
    // Removes this component and leaves its object in place, so the trigger reacts to one "Men"
    // object and then no more. Nothing may touch the behaviour after this call.
    if (other.compareTag("Men")) world()->removeComponent(this);
}

void Destroy::describe(Describer<Destroy>&) {}

void Destroy::onTriggerBegin(Object& other) {
    // It is the entering object that goes; this one stays and does the same to the next "Player".
    if (other.compareTag("Player")) world()->destroy(&other);
}

// ---- Lightning -----------------------------------------------------------------------------------

void Lightning::describe(Describer<Lightning>& d) {
    d.field("offMin", &Lightning::offMin);
    d.field("offMax", &Lightning::offMax);
    d.field("onMin", &Lightning::onMin);
    d.field("onMax", &Lightning::onMax);
    d.field("lightning", &Lightning::lightning);
    d.field("Thunder", &Lightning::Thunder);
}

void Lightning::onEnable() {
    // Missing sound is reported but does not stop the loop, which starts below either way.
    if (Thunder.empty() || !object()->getComponent<AudioSource>())
        Log::error("Lightning on \"" + object()->path() +
                   "\": needs thunder clips and an audio source on its object; the flashes stay silent");
    startSequence(lighter());
}

void Lightning::onDisable() {
    stopAllSequences();
    // A flash cut short by the disable does not stay lit.
    setShown(lightning, false);
}

// The sequence lives on this behaviour, so `this` is safe across the waits.
Sequence Lightning::lighter() {
    // The dark wait comes first, so enabling the object does not flash at once.
    co_await wait(Random::range(offMin, offMax));
    for (;;) {
        setShown(lightning, true);
        // Thunder follows the flash by 0.25 to 2 seconds with the light still on. A delay of 1
        // second and a drawn on-time of 0.5 leave it lit for 1.5 seconds in all.
        co_await wait(Random::range(0.25f, 2.0f));
        AudioSource* source = object()->getComponent<AudioSource>();
        // Looked up and tested again for each flash, since the source or the clips may have
        // changed during the waits. With no clips there would be no valid index to draw.
        if (source && !Thunder.empty())
            source->playOneShot(
                Thunder[static_cast<std::size_t>(Random::range(0, static_cast<int>(Thunder.size())))]);
        co_await wait(Random::range(onMin, onMax));
        setShown(lightning, false);
        co_await wait(Random::range(offMin, offMax));
    }
}

// ---- LargeMap ------------------------------------------------------------------------------------

void LargeMap::describe(Describer<LargeMap>& d) {
    d.field("map", &LargeMap::map);
    d.field("mainCamera", &LargeMap::mainCamera);
    d.field("mapParts", &LargeMap::mapParts);
    d.field("closeMapButton", &LargeMap::closeMapButton);
    d.operation("ShowMapButton", &LargeMap::ShowMapButton);
    d.operation("CloseMapButton", &LargeMap::CloseMapButton);
}

// Opening and closing set the same four objects to opposite states, so an object added to one must
// be added to the other.
void LargeMap::ShowMapButton() {
    setShown(map, true);
    setShown(closeMapButton, true);
    setShown(mainCamera, false);
    setShown(mapParts, false);
}

void LargeMap::CloseMapButton() {
    setShown(map, false);
    setShown(mainCamera, true);
    setShown(mapParts, true);
    setShown(closeMapButton, false);
}

// ---- ScrollTextures ------------------------------------------------------------------------------

void ScrollTextures::describe(Describer<ScrollTextures>& d) {
    d.field("scrollSpeed", &ScrollTextures::scrollSpeed);
    d.field("offset", &ScrollTextures::offset);
}

void ScrollTextures::start() {
    mesh = object()->getComponent<MeshRenderer>();
    if (!mesh) Log::error("ScrollTextures on \"" + object()->path() + "\": no mesh renderer to scroll");
}

void ScrollTextures::update() {
    // A tenth of scrollSpeed per second: a speed of 5 moves the offset by 1 in two seconds.
    offset += gameSeconds(*this) * scrollSpeed / 10;
    Material* m = mesh ? mesh->material() : nullptr;
    if (m) m->setTextureOffset("_MainTex", {offset, 0});
}

// ---- LockRotation, FakeWheel, RotateObject -------------------------------------------------------

void LockRotation::describe(Describer<LockRotation>&) {}

void LockRotation::onCreated() {
    rotation = object()->rotation();
}

// Written late in the frame, so turns made during the updates, by a parent for instance, are
// undone.
void LockRotation::lateUpdate() {
    object()->setRotation(rotation);
}

void FakeWheel::describe(Describer<FakeWheel>& d) {
    d.field("referenceWheel", &FakeWheel::referenceWheel);
}

void FakeWheel::onCreated() {
    fakeWheel = ObjectRef(object());
}

void FakeWheel::update() {
    Object* real = referenceWheel.get();
    if (!real) return;
    // Keeps its own x and z and takes the height from the real wheel: at (1, 0.4, 3) with the real
    // wheel at height 0.55, it moves to (1, 0.55, 3).
    newPosition = fakeWheel->position();
    newPosition.y = real->position().y;
    fakeWheel->setPosition(newPosition);
    fakeWheel->setRotation(real->rotation());
}

void RotateObject::describe(Describer<RotateObject>& d) {
    d.field("rotationSpeed", &RotateObject::rotationSpeed);
}

void RotateObject::update() {
    object()->rotate({0, rotationSpeed * gameSeconds(*this), 0});
}

// ---- Speedometer and TakePlace -------------------------------------------------------------------

void Speedometer::describe(Describer<Speedometer>& d) {
    d.field("vehicle", &Speedometer::vehicle);
    d.field("dial", &Speedometer::dial);
    d.field("speedText", &Speedometer::speedText);
    d.field("controls", &Speedometer::controls);
}

void Speedometer::start() {
    const Object* bus = vehicle.get();
    if (!bus || !bus->getComponent<VehicleController>())
        Log::error("Speedometer on \"" + object()->path() +
                   "\": vehicle is not a bus with a vehicle controller");
}

void Speedometer::lateUpdate() {
    const Object* bus = vehicle.get();
    const VehicleController* vc = bus ? bus->getComponent<VehicleController>() : nullptr;
    const Object* c = controls.get();
    // Controls that are not set count as shown, so the dial then depends on the engine alone.
    const bool show = vc && vc->engineRunning && (!c || c->activeInHierarchy());
    // Comparing with the dial's own state as well puts it right when something else has switched
    // it.
    if (show != shown_ || (dial && dial->activeSelf() != show)) {
        shown_ = show;
        setShown(dial, show);
    }
    // Without a controller the dial is already hidden above, and the last number stays as it was.
    if (!vc) return;
    // Whole km/h, the same either way: a bus backing up at 5 km/h reads 5.
    const int kmh = static_cast<int>(std::lround(std::abs(vc->speedKmh())));
    // Text is written just when the whole number changes; the empty test fills a blank label even
    // if the number is the same.
    if (Label* t = speedText.get(); t && (kmh != kmh_ || t->text().empty())) t->setText(std::to_string(kmh));
    kmh_ = kmh;
}

nlohmann::json Speedometer::state() const {
    return {{"kmh", kmh_}, {"shown", shown_}};
}

void TakePlace::describe(Describer<TakePlace>& d) {
    d.field("marks", &TakePlace::marks);
}

// The first mark in list order that is active, parents included, gives the place, and later ones
// are ignored. With none active the object stays where it is. This runs again at every enabling.
void TakePlace::onEnable() {
    for (const ObjectRef& m : marks) {
        const Object* mark = m.get();
        if (!mark || !mark->activeInHierarchy()) continue;
        object()->setPosition(mark->position());
        object()->setRotation(mark->rotation());
        return;
    }
}

}  // namespace kb::game
