// Every camera of the city scene sees the street, not the inside of a building: no camera object, no
// pose its animator takes it to and no intro mark stands inside a solid box (a building, a barrier,
// the city's wall, the ground) or looks at one from under a metre away. Cameras that ride on the bus
// are checked at every place a level puts the bus: its start, its pick-up bay and its drop-off bay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "city_game.hpp"
#include "engine/anim/animator.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/components.hpp"
#include "game/missions/gameplay003.hpp"
#include "game/missions/player003.hpp"

namespace kb::game {
namespace {

// A solid box of the scene, in world space.
struct Solid {
    std::string name;
    glm::mat4 toLocal;  // world to the collider's unit frame: the box is |x|, |y|, |z| <= 0.5
};

// Degrees, applied z, then x, then y, as scene rotations are.
glm::quat euler(glm::vec3 deg) {
    const glm::vec3 r = glm::radians(deg);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// The part of the ray o + t d, t in [0, reach], that lies in the unit box; nullopt when none does.
std::optional<float> enters(glm::vec3 o, glm::vec3 d, float reach) {
    float lo = 0, hi = reach;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-9f) {
            if (std::abs(o[i]) > 0.5f) return std::nullopt;
            continue;
        }
        float a = (-0.5f - o[i]) / d[i], b = (0.5f - o[i]) / d[i];
        if (a > b) std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
        if (lo > hi) return std::nullopt;
    }
    return lo;
}

// Empty when the camera at `pos` looking along `forward` is clear, else what is wrong.
std::string blocked(const std::vector<Solid>& solids, glm::vec3 pos, glm::vec3 forward) {
    for (const Solid& s : solids) {
        const glm::vec3 o = glm::vec3(s.toLocal * glm::vec4(pos, 1));
        if (std::max({std::abs(o.x), std::abs(o.y), std::abs(o.z)}) <= 0.5f) return "inside " + s.name;
        const glm::vec3 d = glm::vec3(s.toLocal * glm::vec4(forward, 0));
        if (auto t = enters(o, d, 1.0f)) return "faces " + s.name + " " + std::to_string(*t) + " m away";
    }
    return {};
}

// A place for a camera: its world pose, or its pose in the bus's frame.
struct Pose {
    std::string what;
    glm::vec3 position;
    glm::quat rotation;
    bool onBus;
};

using test::CityScene;

TEST_F(CityScene, NoCameraStandsInOrFacesABuilding) {
    loadCity(0);
    Object* bus = gameplay_->Player.get();
    ASSERT_NE(bus, nullptr);

    std::vector<Solid> solids;
    for (BoxCollider* c : world().componentsOf<BoxCollider>()) {
        if (c->isTrigger() || test::under(c->object(), bus))
            continue;  // the bus's own body holds the cab view
        const glm::mat4 box = c->object()->worldMatrix() * glm::translate(glm::mat4(1), c->center()) *
                              glm::scale(glm::mat4(1), c->size());
        solids.push_back({c->object()->path(), glm::inverse(box)});
    }
    ASSERT_GT(solids.size(), 40u);

    // The bus's pose as the scene placed it, so bus-relative cameras are read in its frame.
    const glm::mat4 toBus = glm::inverse(bus->worldMatrix());
    const glm::quat busRot = bus->rotation();
    std::vector<Pose> poses;
    auto add = [&](const std::string& what, const Object* o, glm::vec3 pos, glm::quat rot) {
        const bool onBus = test::under(o, bus);
        if (onBus)
            poses.push_back({what, glm::vec3(toBus * glm::vec4(pos, 1)), glm::inverse(busRot) * rot, true});
        else
            poses.push_back({what, pos, rot, false});
    };
    for (Camera* cam : world().componentsOf<Camera>()) {
        Object* o = cam->object();
        add(o->path(), o, o->position(), o->rotation());
        // The poses its animators move it to, from its parent's frame.
        for (Animator* a : world().componentsOf<Animator>()) {
            for (const AnimMotion& m : a->motions()) {
                const Object* target = m.target ? m.target.get() : a->object();
                if (target != o || m.cycle > 0 || (!m.hasPosition && !m.hasRotation)) continue;
                const glm::mat4 parent = o->parent() ? o->parent()->worldMatrix() : glm::mat4(1);
                const glm::quat parentRot = o->parent() ? o->parent()->rotation() : glm::quat(1, 0, 0, 0);
                const glm::vec3 local = m.hasPosition ? m.position : o->localPosition();
                const glm::quat localRot = m.hasRotation ? euler(m.rotation) : o->localRotation();
                add(o->path() + " \"" + m.flag + "\"", o, glm::vec3(parent * glm::vec4(local, 1)),
                    parentRot * localRot);
            }
        }
    }
    for (const ObjectRef& mark : gameplay_->L1CamPos)
        add(mark->path(), mark.get(), mark->position(), mark->rotation());
    ASSERT_GT(poses.size(), 10u);

    std::vector<Object*> placements;
    for (const ObjectRef& r : gameplay_->posstions) placements.push_back(r.get());
    for (const ObjectRef& r : player_->PikingPos) placements.push_back(r.get());
    for (const ObjectRef& r : player_->Drop_pos) placements.push_back(r.get());
    ASSERT_EQ(placements.size(), 30u);

    for (const Pose& p : poses) {
        if (!p.onBus) {
            const std::string why = blocked(solids, p.position, p.rotation * glm::vec3(0, 0, 1));
            EXPECT_EQ(why, "") << p.what;
            continue;
        }
        for (Object* at : placements) {
            const glm::vec3 pos = glm::vec3(at->worldMatrix() * glm::vec4(p.position, 1));
            const glm::vec3 forward = at->rotation() * p.rotation * glm::vec3(0, 0, 1);
            const std::string why = blocked(solids, pos, forward);
            EXPECT_EQ(why, "") << p.what << " with the bus at " << at->path();
        }
    }
}

}  // namespace
}  // namespace kb::game
