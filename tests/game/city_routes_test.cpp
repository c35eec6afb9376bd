// Every city level can be driven with the keyboard alone: a driver who follows the arrows painted on
// the road, holding and releasing the arrow keys, gets from the level's start into the pick-up bay and
// from there into the drop-off bay. Nothing moves the bus by code but the stops themselves, so this
// catches arrows that lead into a building or the roadworks, turns the bus cannot steer, kerbs it gets
// stuck on, and a bus that will not drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "city_game.hpp"
#include "engine/ui/widgets.hpp"
#include "game/state/keys.hpp"
#include "packages/vehicle/vehicle_controller.hpp"
#include "tests/support/keyboard_driver.hpp"

namespace kb::game {
namespace {

using kb::test::KeyboardDriver;

class CityRoute : public test::CityScene, public testing::WithParamInterface<int> {
protected:
    // Drives along the arrows of `route` until `arrived` holds; fails with where the bus got stuck.
    template <class Arrived>
    void driveUntil(Object& route, Object& marker, Arrived arrived, const char* leg) {
        EXPECT_TRUE(route.activeInHierarchy()) << leg << ": its arrows are not shown";
        ASSERT_GT(route.childCount(), 0u) << leg << ": no arrows";
        driver_->follow(kb::test::routeWay(driver_->frontAxle(), route, marker));
        glm::vec2 lastPlace = driver_->rearAxle();
        for (int frame = 0; frame < 60 * 240; ++frame) {
            if (arrived()) {
                KeyboardDriver::letGo();
                return;
            }
            driver_->drive();
            app_->frame();
            for (const ObjectRef& w : vehicle_->wheels) {
                const float lift = w->position().y - vehicle_->wheelRadius.value;
                if (lift > 0.08f) kerbFrames_++;
            }
            // Ten seconds without moving three metres: stuck.
            if (frame % 600 == 599) {
                if (glm::distance(driver_->rearAxle(), lastPlace) < 3) break;
                lastPlace = driver_->rearAxle();
            }
        }
        KeyboardDriver::letGo();
        const glm::vec3 p = bus_->position();
        FAIL() << leg << ": the bus did not get there; it stands at (" << p.x << ", " << p.z << ") at "
               << vehicle_->speedKmh() << " km/h, past arrow " << driver_->along() << " of "
               << route.childCount() << ", " << vehicle_->wheelsOnGround() << " wheels on the ground";
    }

    Object* bus_ = nullptr;
    VehicleController* vehicle_ = nullptr;
    std::unique_ptr<KeyboardDriver> driver_;
    int kerbFrames_ = 0;
};

TEST_P(CityRoute, ALevelDrivenByTheKeyboardFromStartToDropOff) {
    const int level = GetParam();
    loadCity(level);
    if (gameplay_->Skipbtn->activeInHierarchy()) gameplay_->Skip();
    bus_ = gameplay_->Player.get();
    vehicle_ = bus_->getComponent<VehicleController>();
    ASSERT_NE(vehicle_, nullptr);
    driver_ = std::make_unique<KeyboardDriver>(*bus_, *vehicle_);

    // The player starts the engine once the level hands over the bus.
    Object* start = gameplay_->EngineStart.get();
    ASSERT_TRUE(runUntil([&] { return start->activeInHierarchy(); }, 40))
        << "the engine-start button never showed";
    ASSERT_TRUE(start->getComponent<Button>()->press());
    app_->frame();
    ASSERT_TRUE(vehicle_->engineRunning);

    const int k = level + 1;
    Object* controls = player_->controls.get();
    ASSERT_NO_FATAL_FAILURE(driveUntil(
        *player_->Arrows[2 * level].get(), *player_->Parking[2 * level].get(),
        [&] { return !controls->activeSelf(); }, "to the pick-up"));
    // The stop parks the bus, the walkers board, and the bus is handed back.
    ASSERT_TRUE(runUntil([&] { return controls->activeSelf(); }, 45)) << "the pick-up never ended";
    for (const ObjectRef& w : player_->walkers(k)) EXPECT_FALSE(w) << "a walker was left at the stop";

    ASSERT_NO_FATAL_FAILURE(driveUntil(
        *player_->Arrows[2 * level + 1].get(), *player_->Parking[2 * level + 1].get(),
        [&] { return !controls->activeSelf(); }, "to the drop-off"));
    ASSERT_TRUE(runUntil([&] { return gameplay_->Level_passed->activeSelf(); }, 45)) << "no level complete";
    EXPECT_EQ(keys::Level.get(), k);
    EXPECT_EQ(keys::TotalCash.get(), 1000);
    EXPECT_EQ(kerbFrames_, 0) << "wheel-frames up on a kerb";
}

INSTANTIATE_TEST_SUITE_P(TenLevels, CityRoute, testing::Range(0, 10),
                         [](const testing::TestParamInfo<int>& i) {
                             return "Level" + std::to_string(i.param);
                         });

}  // namespace
}  // namespace kb::game
