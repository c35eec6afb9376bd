// The city has an edge the bus cannot pass: driven flat out at it from a street end, along the outer
// street, across a corner or over the outer pavement, the bus ends against the wall, still inside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "city_game.hpp"
#include "engine/platform/input.hpp"
#include "engine/ui/widgets.hpp"
#include "packages/vehicle/vehicle_controller.hpp"

namespace kb::game {
namespace {

constexpr float kWallInside = 133.0f;  // the inner face of the wall round the city, each way

struct EdgeCase {
    const char* name;
    glm::vec2 at;  // (x, z) where the bus stands
    float yaw;     // degrees; 0 faces +Z, 90 faces +X
};

class CityEdge : public test::CityScene, public testing::WithParamInterface<EdgeCase> {};

TEST_P(CityEdge, FullThrottleAtTheEdgeEndsAgainstTheWall) {
    const EdgeCase& c = GetParam();
    loadCity(0);
    if (gameplay_->Skipbtn->activeInHierarchy()) gameplay_->Skip();
    Object* start = gameplay_->EngineStart.get();
    ASSERT_TRUE(runUntil([&] { return start->activeInHierarchy(); }, 40));
    ASSERT_TRUE(start->getComponent<Button>()->press());
    Object* bus = gameplay_->Player.get();
    bus->setPosition({c.at.x, 0.3f, c.at.y});
    bus->setRotation(glm::angleAxis(glm::radians(c.yaw), glm::vec3(0, 1, 0)));
    frames(2);

    Input::setKey(Key::Up, true);
    float reach = 0;
    for (int i = 0; i < 60 * 14; ++i) {
        app_->frame();
        const glm::vec3 p = bus->position();
        reach = std::max({reach, std::abs(p.x), std::abs(p.z)});
        ASSERT_LT(reach, kWallInside) << "the bus got through the edge at (" << p.x << ", " << p.z << ")";
        ASSERT_GT(p.y, -0.5f) << "the bus fell off the world at (" << p.x << ", " << p.z << ")";
    }
    Input::setKey(Key::Up, false);
    EXPECT_GT(reach, 126.0f) << "the bus never reached the outer pavement";
}

INSTANTIATE_TEST_SUITE_P(
    Edges, CityEdge,
    testing::Values(EdgeCase{"StreetEndNorth", {120, 95}, 0}, EdgeCase{"StreetEndWest", {-95, 40}, 270},
                    EdgeCase{"AcrossTheOuterStreet", {-60, -112}, 180},
                    EdgeCase{"IntoACorner", {118, 112}, 45}, EdgeCase{"SlantingAtTheEast", {110, -30}, 60}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kb::game
