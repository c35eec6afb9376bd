// The recover button puts a bus that left the road, fell on its side or ran into a building back on
// the way to the next stop: in a lane of the route, upright, facing along it and standing still. It
// does nothing while a stop's sequence has the bus.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "city_game.hpp"
#include "engine/platform/input.hpp"
#include "engine/ui/widgets.hpp"
#include "game/missions/route_guide.hpp"
#include "packages/vehicle/vehicle_controller.hpp"

namespace kb::game {
namespace {

constexpr float kLines[] = {-120, -40, 40, 120};  // the streets' centre lines, both ways
constexpr float kLaneOffset = 2.5f;               // a lane's centre from the street's centre line

class Recover : public test::CityScene {
protected:
    void drive(int level) {
        loadCity(level);
        bus_ = gameplay_->Player.get();
        vehicle_ = bus_->getComponent<VehicleController>();
        guide_ = world().componentsOf<RouteGuide>().at(0);
        ASSERT_NO_FATAL_FAILURE(startDriving());
    }
    float upright() const { return (bus_->rotation() * glm::vec3(0, 1, 0)).y; }
    void hold(Key k, double seconds) {
        Input::setKey(k, true);
        frames(static_cast<int>(seconds * 60));
        Input::setKey(k, false);
    }
    // How far right of the centre line of the street it drives along the bus stands (a lane is 2.5).
    float rightOfCentreLine() const {
        const glm::vec3 f = bus_->forward(), p = bus_->position();
        const bool alongX = std::abs(f.x) > std::abs(f.z);
        float best = 1e9f;
        for (float l : kLines) {
            const glm::vec3 onLine = alongX ? glm::vec3(p.x, 0, l) : glm::vec3(l, 0, p.z);
            const float side =
                glm::dot(glm::vec3(p.x, 0, p.z) - onLine, glm::normalize(glm::vec3(f.z, 0, -f.x)));
            if (std::abs(side) < std::abs(best)) best = side;
        }
        return best;
    }

    Object* bus_ = nullptr;
    VehicleController* vehicle_ = nullptr;
    RouteGuide* guide_ = nullptr;
};

TEST_F(Recover, PutsTheBusBackInALaneOfTheRouteUprightAndStopped) {
    enum class Press { Button, KeyR };
    struct Case {
        const char* what;
        int level;
        glm::vec3 shift;  // in the bus's frame: x to its right
        float yaw = 0, roll = 0;
        double driveOn = 0;  // seconds of holding Up after being put there
        Press press = Press::Button;
    } cases[] = {
        {"on the pavement", 0, {8, 0.3f, 0}, 0, 0, 2},
        // Level number 2 starts on the outer street: 20 m to the left is the grass beyond it.
        {"on the grass", 2, {-22, 0.3f, 0}, 0, 0, 2, Press::KeyR},
        // Pressed at once: the bus would right itself in a second or two.
        {"on its side", 5, {0, 1.5f, 0}, 0, 90},
        // Turned across the street and driven over the pavement into the building on its right.
        {"against a building", 7, {0, 0.3f, 0}, 90, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(drive(c.level));
        const glm::quat turn = glm::quat(glm::radians(glm::vec3(0, c.yaw, 0)));
        const glm::quat roll = glm::angleAxis(glm::radians(c.roll), glm::vec3(0, 0, 1));
        bus_->setPosition(bus_->position() + bus_->rotation() * c.shift);
        bus_->setRotation(bus_->rotation() * turn * roll);
        frames(2);
        if (c.driveOn > 0) {
            hold(Key::Up, c.driveOn);
            frames(120);  // settle where it ended up
        }
        EXPECT_TRUE(guide_->guidance().fix.off > 3 || upright() < 0.5f) << "the bus is still on the way";

        ASSERT_TRUE(gameplay_->Player->activeInHierarchy());
        Object* button = guide_->recoverButton.get();
        ASSERT_TRUE(button && button->activeInHierarchy()) << "no recover button while driving";
        if (c.press == Press::Button) {
            ASSERT_TRUE(button->getComponent<Button>()->press());
        } else {
            Input::setKey(Key::R, true);
            frames(1);
            Input::setKey(Key::R, false);
        }
        frames(120);
        EXPECT_GT(glm::dot(bus_->rotation() * glm::vec3(0, 1, 0), glm::vec3(0, 1, 0)), 0.99f)
            << "not upright";
        EXPECT_NEAR(rightOfCentreLine(), kLaneOffset, 0.75f) << "not in its lane";
        EXPECT_LT(std::abs(guide_->guidance().angle), 30) << "not facing along the route";
        EXPECT_LT(guide_->guidance().fix.off, 1.0f) << "not on the way";
        EXPECT_LT(std::abs(vehicle_->speedKmh()), 0.5f) << "still moving";
        EXPECT_EQ(vehicle_->wheelsOnGround(), 4);
    }
}

TEST_F(Recover, DoesNothingWhileAStopHasTheBus) {
    ASSERT_NO_FATAL_FAILURE(drive(3));
    driveInto(player_->Parking[6].get());
    frames(60);
    ASSERT_FALSE(player_->controls->activeSelf()) << "the pick-up did not take the bus";
    const glm::vec3 parked = bus_->position();
    guide_->Recover();
    Input::setKey(Key::R, true);
    frames(1);
    Input::setKey(Key::R, false);
    frames(1);
    EXPECT_LT(glm::distance(bus_->position(), parked), 0.05f);
    EXPECT_FALSE(guide_->mark->activeSelf()) << "the guide mark shows over the stop's view";
}

}  // namespace
}  // namespace kb::game
