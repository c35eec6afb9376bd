#pragma once
// Small behaviours the mission scenes put on objects: a checkpoint that lets walkers through once,
// a volume that removes the player's bus, the rain's lightning, the full-screen map, a spinning object,
// a scrolling texture, a rotation lock and a wheel that follows a real one. (The showroom's
// drag-to-turn lives in rotate_on_drag.hpp.)
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/meta.hpp"
#include "engine/render/components.hpp"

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

}  // namespace kb::game
