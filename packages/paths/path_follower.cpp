#include "packages/paths/path_follower.hpp"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/field_json.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"

namespace kb {

void PathFollower::describe(Describer<PathFollower>& d) {
    d.field("points", &PathFollower::points);
    d.field("speed", &PathFollower::speed);
}

void PathFollower::update() {
    if (done_ || !object() || !world()) return;
    Object& self = *object();
    float step = speed * static_cast<float>(world()->clock().deltaTime());
    if (step <= 0) return;
    while (index_ < points.size()) {
        Object* target = points[index_].get();
        if (!target) {
            // A point removed from the scene: walk on to the next one rather than stand forever.
            Log::error("PathFollower on \"" + self.path() + "\": point " + std::to_string(index_) +
                       " is missing; skipped");
            ++index_;
            continue;
        }
        glm::vec3 here = self.position();
        glm::vec3 to = target->position() - here;
        float left = glm::length(to);
        glm::vec3 flat(to.x, 0, to.z);
        if (glm::length(flat) > 1e-4f) {
            // Turn about the vertical only, so walkers stay upright on slopes.
            float yaw = std::atan2(flat.x, flat.z);
            self.setRotation(glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
        }
        if (step < left) {
            self.setPosition(here + to * (step / left));
            return;
        }
        self.setPosition(target->position());
        step -= left;
        ++index_;
        if (step <= 0) break;
    }
    if (index_ >= points.size()) done_ = true;
}

nlohmann::json PathFollower::state() const {
    return {{"index", index_}, {"done", done_}, {"speed", speed}};
}

void registerPathTypes() {
    // Registering again would free the type info that live followers point at.
    if (!TypeRegistry::get().find("PathFollower")) registerType<PathFollower>("PathFollower");
}

}  // namespace kb
