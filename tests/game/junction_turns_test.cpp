// Every kind of junction of the city taken on the keys at 15 and 20 km/h: the bus comes down its lane,
// the driver holds the steering key at full lock from the moment the front axle is 2 m short of the
// junction's centre until the bus has turned, and lets go. The bus stays inside the outer kerb the
// whole way: neither its outer wheels nor its body's outer corners come over the pavement.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <sstream>
#include <string>

#include "city_game.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/input.hpp"
#include "packages/vehicle/vehicle_controller.hpp"

namespace kb::game {
namespace {

struct Turn {
    const char* name;
    glm::vec2 centre;  // of the junction
    float yaw;         // the way the bus comes in (0 along +Z, 90 along +X)
    bool right;        // the way it turns
    float kmh;
};

constexpr float kLockAt = 2;        // metres of the front axle short of the junction's centre: full lock on
constexpr float kLane = 2.5f;       // a lane's middle from the street's centre line
constexpr float kFrontAxle = 4.2f;  // ahead of the bus's centre
constexpr float kHalfWidth = 1.25f, kHalfLength = 6.0f;

class JunctionTurn : public test::CityScene, public testing::WithParamInterface<Turn> {
protected:
    // The name of what lies under (x, z), seen from above; empty for nothing.
    std::string under(glm::vec2 p, const RigidBody* bus) {
        RayHit hit;
        if (!world().system<PhysicsSystem>().raycast({p.x, 2.5f, p.y}, {p.x, -1, p.y}, hit, true, bus))
            return "";
        return hit.object ? hit.object->name() : "";
    }
};

TEST_P(JunctionTurn, AtFullLockTheBusStaysOnTheAsphalt) {
    const Turn& t = GetParam();
    ASSERT_NO_FATAL_FAILURE(loadCity(0));
    ASSERT_NO_FATAL_FAILURE(startDriving());
    Object* bus = gameplay_->Player.get();
    auto* vehicle = bus->getComponent<VehicleController>();
    const RigidBody* body = bus->getComponent<RigidBody>();
    const glm::vec2 in(std::sin(glm::radians(t.yaw)), std::cos(glm::radians(t.yaw)));
    const glm::vec2 rightOfIn(in.y, -in.x);
    // In the lane, far enough back to reach the speed before the junction.
    const glm::vec2 start = t.centre + rightOfIn * kLane - in * 45.0f;
    bus->setPosition({start.x, 0.02f, start.y});
    bus->setRotation(glm::angleAxis(glm::radians(t.yaw), glm::vec3(0, 1, 0)));
    frames(2);
    vehicle->topSpeed = t.kmh;
    Input::setKey(Key::Up, true);
    const Key key = t.right ? Key::Right : Key::Left;
    enum { Approach, Turning, Away } phase = Approach;
    float turned = 0;
    std::string offRoad;
    for (int i = 0; i < 60 * 20; ++i) {
        app_->frame();
        const glm::vec3 f3 = bus->forward();
        const glm::vec2 f = glm::normalize(glm::vec2(f3.x, f3.z));
        const glm::vec2 c(bus->position().x, bus->position().z);
        const glm::vec2 front = c + f * kFrontAxle;
        turned = glm::degrees(std::acos(std::clamp(glm::dot(f, in), -1.0f, 1.0f)));
        if (phase == Approach && glm::dot(t.centre - front, in) <= kLockAt) {
            ASSERT_NEAR(vehicle->speedKmh(), t.kmh, 1.5f) << "not up to speed at the turn";
            Input::setKey(key, true);
            phase = Turning;
        }
        if (phase == Turning && turned > 80) {
            Input::setKey(key, false);
            phase = Away;
        }
        // The outer tyres' edges and the body's corners on the outside of the turn (the inner rear wheel
        // may clip the inner corner's kerb, as a bus's does, and climbs it).
        const glm::vec2 side(f.y, -f.x);
        const float outer = t.right ? -kHalfWidth : kHalfWidth;
        const glm::vec2 checks[] = {
            {outer, kFrontAxle}, {outer, -kFrontAxle}, {outer, kHalfLength}, {outer, -kHalfLength}};
        for (const glm::vec2 k : checks) {
            const glm::vec2 at = c + side * k.x + f * k.y;
            const std::string what = under(at, body);
            if (offRoad.empty() && what.rfind("Street", 0) != 0) {
                std::ostringstream s;
                s << "(" << k.x << ", " << k.y << ") of the bus over \"" << what << "\" at (" << at.x << ", "
                  << at.y << "), " << turned << " degrees into the turn";
                offRoad = s.str();
            }
        }
        if (phase == Away && glm::distance(c, t.centre) > 25) break;
    }
    Input::setKey(Key::Up, false);
    EXPECT_EQ(offRoad, "");
    EXPECT_NEAR(turned, 90, 12) << "the bus did not make the turn";
}

// The city's streets cross at x, z = -120, -40, 40, 120; the outer ones make T-junctions with the
// inner ones and corners with each other.
const Turn kTurns[] = {
    {"CrossingRight15", {40, 40}, 0, true, 15},
    {"CrossingRight20", {40, 40}, 0, true, 20},
    {"CrossingLeft15", {40, 40}, 0, false, 15},
    {"CrossingLeft20", {40, 40}, 0, false, 20},
    // Into the outer street, its far side the outer pavement.
    {"TeeRight15", {120, 40}, 90, true, 15},
    {"TeeRight20", {120, 40}, 90, true, 20},
    {"TeeLeft15", {120, 40}, 90, false, 15},
    {"TeeLeft20", {120, 40}, 90, false, 20},
    // Out of the outer street into an inner one, its far side the inner block.
    {"TeeFromOuterRight15", {120, 40}, 180, true, 15},
    {"TeeFromOuterLeft20", {120, 40}, 0, false, 20},
    // Round the city's corner.
    {"CornerLeft15", {120, 120}, 0, false, 15},
    {"CornerLeft20", {120, 120}, 0, false, 20},
};

INSTANTIATE_TEST_SUITE_P(City, JunctionTurn, testing::ValuesIn(kTurns),
                         [](const testing::TestParamInfo<Turn>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kb::game
