#pragma once
// Small behaviours the mission scenes put on objects: a checkpoint that lets walkers through once,
// a volume that removes the player's bus, the rain's lightning, the full-screen map, a spinning object,
// a scrolling texture, a rotation lock, a wheel that follows a real one, the driving HUD's speedometer and
// an object that takes its place at the level being played. (The showroom's drag-to-turn lives in
// rotate_on_drag.hpp.)
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/meta.hpp"
#include "engine/core/shown_state.hpp"
#include "engine/render/components.hpp"
#include "engine/ui/widgets.hpp"

namespace kb::game {

// A checkpoint: the first object tagged "Men" to enter it takes this behaviour off; the volume stays.
class cp : public Behaviour {
public:
    static void describe(Describer<cp>& d);
    void onTriggerBegin(Object& other) override;
};

// Destroys an object tagged "Player" that enters it, with all its children.
class Destroy : public Behaviour {
public:
    static void describe(Describer<Destroy>& d);
    void onTriggerBegin(Object& other) override;
};

// Flashes `lightning` at random and plays a random thunder clip near the end of each flash, on the
// audio source of its own object. Runs while enabled; enabled again it starts afresh.
class Lightning : public Behaviour {
public:
    static void describe(Describer<Lightning>& d);

    float offMin = 5, offMax = 30;      // seconds between flashes
    float onMin = 0.05f, onMax = 0.1f;  // seconds the flash outlasts its thunder
    ObjectRef lightning;
    std::vector<AudioClip*> Thunder;

    void onEnable() override;
    void onDisable() override;
    Sequence lighter();
};

// The full-screen map: shows the map camera and its close button over the driving view and HUD.
class LargeMap : public Behaviour {
public:
    static void describe(Describer<LargeMap>& d);

    ObjectRef map, mainCamera, mapParts, closeMapButton;

    void ShowMapButton();
    void CloseMapButton();
};

// Moves its renderer's main texture along by scrollSpeed / 10 per second of game time.
class ScrollTextures : public Behaviour {
public:
    static void describe(Describer<ScrollTextures>& d);

    float scrollSpeed = 0;
    float offset = 0;
    Ref<MeshRenderer> mesh;  // its own, found at start

    void start() override;
    void update() override;
};

// Keeps the world rotation its object had when created, whatever its parent does.
class LockRotation : public Behaviour {
public:
    static void describe(Describer<LockRotation>& d);

    glm::quat rotation{1, 0, 0, 0};

    void onCreated() override;
    void lateUpdate() override;
};

// A wheel that follows a real one: the real wheel's height and turn at its own place.
class FakeWheel : public Behaviour {
public:
    static void describe(Describer<FakeWheel>& d);

    ObjectRef referenceWheel;
    ObjectRef fakeWheel;  // its own object, taken when created
    glm::vec3 newPosition{0};

    void onCreated() override;
    void update() override;
};

// Turns its object about its own up axis, rotationSpeed degrees per second of game time.
class RotateObject : public Behaviour {
public:
    static void describe(Describer<RotateObject>& d);

    float rotationSpeed = 30;

    void update() override;
};

// The driving HUD's speedometer: the bus's speed in whole km/h (forward or back), shown while its engine
// runs and the driving controls are shown, so not over an intro, a stop's sequence or the engine-start
// button.
class Speedometer : public Behaviour, public Inspectable {
public:
    static void describe(Describer<Speedometer>& d);

    ObjectRef vehicle;     // the bus with its vehicle controller
    ObjectRef dial;        // what is shown and hidden
    Ref<Label> speedText;  // "23"
    ObjectRef controls;    // the driving controls: the dial shows with them

    void start() override;  // reports a speedometer that is not wired to a bus
    void lateUpdate() override;
    nlohmann::json state() const override;  // {"kmh", "shown"}

private:
    int kmh_ = 0;
    bool shown_ = false;
};

// An object that several levels use at places of their own (a drop-off figure that more than one
// drop-off shows): when it is shown it takes the pose of the first of its marks that is shown, the
// one under the level being played. With no mark shown it stays where it is.
class TakePlace : public Behaviour {
public:
    static void describe(Describer<TakePlace>& d);

    std::vector<ObjectRef> marks;

    void onEnable() override;
};

}  // namespace kb::game
