/*
 * Turns an object by the pointer's movement since the previous frame, or spins it steadily while
 * nothing is held.
 */
#include "game/missions/rotate_on_drag.hpp"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/world.hpp"
#include "engine/platform/input.hpp"

namespace kb::game {

namespace {

// The pointer as a screen position with y upwards, as the drag's directions are meant.
glm::vec3 screenPointer() {
    const glm::vec2 p = Input::pointer();
    // Input counts y downwards, so it is flipped: on a screen 1080 high, a pointer at y 200
    // becomes 880.
    return {p.x, static_cast<float>(Input::screenSize().y) - p.y, 0};
}

}  // namespace

void RotateOnDrag::describe(Describer<RotateOnDrag>& d) {
    d.field("dragOrigin", &RotateOnDrag::dragOrigin);
    d.field("rotationSpeed", &RotateOnDrag::rotationSpeed);
}

void RotateOnDrag::update() {
    Object& o = *object();
    // Starting from the press point makes the first frame's movement zero; otherwise the object
    // would jump by the gap since the last drag.
    if (Input::pointerPressed()) dragOrigin = screenPointer();
    if (Input::pointerHeld()) {
        const glm::vec3 now = screenPointer();
        const glm::vec3 d = now - dragOrigin;
        const glm::quat aboutUp =
            glm::angleAxis(glm::radians(d.x * rotationSpeed * 0.01f), glm::vec3(0, 1, 0));
        const glm::quat aboutRight =
            glm::angleAxis(glm::radians(d.y * rotationSpeed * -0.01f), glm::vec3(1, 0, 0));
        // Multiplying from the left turns about the world's axes, however the object already
        // stands. Normalizing keeps rounding errors from building up over many frames.
        o.setRotation(glm::normalize(aboutRight * aboutUp * o.rotation()));
        dragOrigin = now;
    } else {
        o.rotate({0, rotationSpeed * static_cast<float>(world()->clock().deltaTime()), 0});
    }
}

}  // namespace kb::game
