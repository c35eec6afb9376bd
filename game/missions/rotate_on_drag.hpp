#pragma once
// Turns its object under the player's finger: a drag sideways turns it about the world's up axis, a
// drag up or down about the world's right axis; with no finger down it spins slowly about its own up
// axis (the showroom bus on its stand).
#include <glm/vec3.hpp>

#include "engine/core/meta.hpp"

namespace kb::game {

class RotateOnDrag : public Behaviour {
public:
    static void describe(Describer<RotateOnDrag>& d);
    void update() override;

    // Where the pointer was last frame, in screen pixels with y counted upwards.
    glm::vec3 dragOrigin{0};
    // Degrees per 100 pixels of drag, and degrees per second of the idle spin.
    float rotationSpeed = 5;
};

}  // namespace kb::game
