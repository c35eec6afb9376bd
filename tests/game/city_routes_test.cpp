// Every city level can be driven with the keyboard alone: the autopilot, who follows the arrows painted
// on the road, holding and releasing the arrow keys, gets from the level's start into the pick-up bay
// and from there into the drop-off bay. Nothing moves the bus by code but the stops themselves, so this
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
#include "engine/platform/input.hpp"
#include "engine/ui/widgets.hpp"
#include "game/missions/autopilot.hpp"
#include "game/state/keys.hpp"
#include "packages/vehicle/vehicle_controller.hpp"

namespace kb::game {
namespace {

class CityRoute : public test::CityScene, public testing::WithParamInterface<int> {
protected:
    // Lets the autopilot drive until `arrived` holds; fails with where the bus got stuck. The autopilot
    // picks the leg from the arrows the stops show: it must be driving `leg`.
    template <class Arrived>
    void driveUntil(int leg, Arrived arrived, const char* name) {
        const Object& route = *player_->Arrows[leg].get();
        EXPECT_TRUE(route.activeInHierarchy()) << name << ": its arrows are not shown";
        ASSERT_GT(route.childCount(), 0u) << name << ": no arrows";
        glm::vec2 lastPlace = autopilot_->rearAxle();
        for (int frame = 0; frame < 60 * 240; ++frame) {
            if (arrived()) return;
            app_->frame();
            if (frame == 0) {
                ASSERT_EQ(autopilot_->leg(), leg) << name << ": the autopilot drives another leg";
            }
            if (chaseCameraBlocked(*bus_)) blockedFrames_++;
            for (const ObjectRef& w : vehicle_->wheels) {
                const float lift = w->position().y - vehicle_->wheelRadius.value;
                if (lift > 0.08f) kerbFrames_++;
            }
            // Ten seconds without moving three metres: stuck.
            if (frame % 600 == 599) {
                if (glm::distance(autopilot_->rearAxle(), lastPlace) < 3) break;
                lastPlace = autopilot_->rearAxle();
            }
        }
        const glm::vec3 p = bus_->position();
        FAIL() << name << ": the bus did not get there; it stands at (" << p.x << ", " << p.z << ") at "
               << vehicle_->speedKmh() << " km/h, past arrow " << autopilot_->along() << " of "
               << route.childCount() << ", " << vehicle_->wheelsOnGround() << " wheels on the ground";
    }

    Object* bus_ = nullptr;
    VehicleController* vehicle_ = nullptr;
    Autopilot* autopilot_ = nullptr;
    int blockedFrames_ = 0;  // the chase camera behind or inside something solid
    int kerbFrames_ = 0;
};

TEST_P(CityRoute, ALevelDrivenByTheKeyboardFromStartToDropOff) {
    const int level = GetParam();
    loadCity(level);
    if (gameplay_->Skipbtn->activeInHierarchy()) gameplay_->Skip();
    bus_ = gameplay_->Player.get();
    vehicle_ = bus_->getComponent<VehicleController>();
    ASSERT_NE(vehicle_, nullptr);
    autopilot_ = world().addComponent<Autopilot>(bus_);

    // The player starts the engine once the level hands over the bus; till then the autopilot waits.
    Object* start = gameplay_->EngineStart.get();
    ASSERT_TRUE(runUntil([&] { return start->activeInHierarchy(); }, 40))
        << "the engine-start button never showed";
    EXPECT_FALSE(Input::held(Key::Up)) << "the autopilot drove before the engine ran";
    ASSERT_TRUE(start->getComponent<Button>()->press());
    app_->frame();
    ASSERT_TRUE(vehicle_->engineRunning);

    const int k = level + 1;
    Object* controls = player_->controls.get();
    ASSERT_NO_FATAL_FAILURE(driveUntil(
        2 * level, [&] { return !controls->activeSelf(); }, "to the pick-up"));
    // The stop parks the bus, the walkers board, and the bus is handed back; the autopilot keeps its
    // hands off meanwhile.
    app_->frame();
    EXPECT_EQ(autopilot_->leg(), 2 * level);
    for (Key key : {Key::Up, Key::Down, Key::Left, Key::Right})
        EXPECT_FALSE(Input::held(key)) << "a key held while the stop has the bus";
    ASSERT_TRUE(runUntil([&] { return controls->activeSelf(); }, 45)) << "the pick-up never ended";
    for (const ObjectRef& w : player_->walkers(k)) EXPECT_FALSE(w) << "a walker was left at the stop";

    ASSERT_NO_FATAL_FAILURE(driveUntil(
        2 * level + 1, [&] { return !controls->activeSelf(); }, "to the drop-off"));
    ASSERT_TRUE(runUntil([&] { return gameplay_->Level_passed->activeSelf(); }, 45)) << "no level complete";
    EXPECT_EQ(keys::Level.get(), k);
    EXPECT_EQ(keys::TotalCash.get(), 1000);
    EXPECT_EQ(kerbFrames_, 0) << "wheel-frames up on a kerb";
    EXPECT_EQ(blockedFrames_, 0) << "frames the chase camera did not see the bus";
}

using AutopilotSwitch = test::CityScene;

// Switched off, the autopilot lets go at once and touches no key after.
TEST_F(AutopilotSwitch, ADisabledAutopilotHoldsNoKey) {
    loadCity(2);
    Object* bus = gameplay_->Player.get();
    auto* autopilot = world().addComponent<Autopilot>(bus);
    ASSERT_TRUE(gameplay_->EngineStart->getComponent<Button>()->press());
    frames(120);
    ASSERT_TRUE(Input::held(Key::Up)) << "the autopilot did not drive off";
    autopilot->setEnabled(false);
    EXPECT_FALSE(Input::held(Key::Up));
    Input::setKey(Key::Left, true);  // the player's own key stays the player's
    frames(10);
    EXPECT_TRUE(Input::held(Key::Left));
    EXPECT_FALSE(Input::held(Key::Up));
}

INSTANTIATE_TEST_SUITE_P(TenLevels, CityRoute, testing::Range(0, 10),
                         [](const testing::TestParamInfo<int>& i) {
                             return "Level" + std::to_string(i.param);
                         });

}  // namespace
}  // namespace kb::game
