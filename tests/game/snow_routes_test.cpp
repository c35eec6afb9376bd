// Every snow level can be driven with the keyboard alone: the autopilot, who follows the arrows painted
// on the road, holding and releasing the arrow keys, gets from the level's start (or, on level number
// 0, from the intro's boarding) into the pick-up bay and from there into the drop-off bay, on a road
// that holds the tyres less than the city's. Nothing moves the bus by code but the stops themselves,
// so this catches arrows that lead off the road or into a railing, bends the bus slides out of, and a
// climb the bus cannot make. Only the levels whose set-up gives the bus its strong engine cross the ridge.
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/glm.hpp>
#include <string>

#include "engine/platform/input.hpp"
#include "engine/ui/widgets.hpp"
#include "game/missions/autopilot.hpp"
#include "game/state/keys.hpp"
#include "packages/vehicle/vehicle_controller.hpp"
#include "snow_game.hpp"

namespace kb::game {
namespace {

class SnowRoute : public test::SnowScene, public testing::WithParamInterface<int> {
protected:
    // Lets the autopilot drive until `arrived` holds; fails with where the bus got stuck. The autopilot
    // picks the leg from the arrows the stops show: it must be driving `leg`.
    template <class Arrived>
    void driveUntil(int leg, Arrived arrived, const char* name) {
        const Object& route = *snow_->Arrows[static_cast<std::size_t>(leg)].get();
        EXPECT_TRUE(route.activeInHierarchy()) << name << ": its arrows are not shown";
        ASSERT_GT(route.childCount(), 0u) << name << ": no arrows";
        glm::vec2 lastPlace = autopilot_->rearAxle();
        for (int frame = 0; frame < 60 * 300; ++frame) {
            if (arrived()) return;
            app_->frame();
            if (frame == 0) {
                ASSERT_EQ(autopilot_->leg(), leg) << name << ": the autopilot drives another leg";
            }
            if (chaseCameraBlocked(*bus_)) blockedFrames_++;
            highest_ = std::max(highest_, bus_->position().y);
            if (frame % 600 == 599) {  // ten seconds without moving three metres: stuck
                if (glm::distance(autopilot_->rearAxle(), lastPlace) < 3) break;
                lastPlace = autopilot_->rearAxle();
            }
        }
        const glm::vec3 p = bus_->position();
        FAIL() << name << ": the bus did not get there; it stands at (" << p.x << ", " << p.y << ", " << p.z
               << ") at " << vehicle_->speedKmh() << " km/h, past arrow " << autopilot_->along() << " of "
               << route.childCount() << ", " << vehicle_->wheelsOnGround() << " wheels on the ground";
    }

    Object* bus_ = nullptr;
    VehicleController* vehicle_ = nullptr;
    Autopilot* autopilot_ = nullptr;
    int blockedFrames_ = 0;  // the chase camera behind or inside something solid
    float highest_ = 0;
};

TEST_P(SnowRoute, ALevelDrivenByTheKeyboardFromStartToDropOff) {
    const int level = GetParam();
    const int k = level + 1;
    loadSnow(level);
    bus_ = gameplay_->Player.get();
    vehicle_ = bus_->getComponent<VehicleController>();
    ASSERT_NE(vehicle_, nullptr);
    const bool strongEngine = level == 1 || level == 3 || level == 8 || level == 9;
    EXPECT_EQ(vehicle_->engineTorque > 999, strongEngine);
    if (gameplay_->Skipbtn->activeInHierarchy()) gameplay_->Skip();
    autopilot_ = world().addComponent<Autopilot>(bus_);

    // The player starts the engine once the level hands over the bus; till then the autopilot waits.
    Object* start = gameplay_->EngineStart.get();
    ASSERT_TRUE(runUntil([&] { return start->activeInHierarchy(); }, 40))
        << "the engine-start button never showed";
    EXPECT_FALSE(Input::held(Key::Up)) << "the autopilot drove before the engine ran";
    ASSERT_TRUE(start->getComponent<Button>()->press());
    app_->frame();
    ASSERT_TRUE(vehicle_->engineRunning);

    Object* controls = snow_->controls.get();
    if (level == 0) {
        // The intro boarded the passengers where the bus stands; the snow starts to fall on the way on.
        for (const ObjectRef& w : walkers(k)) EXPECT_FALSE(w) << "a walker was left at the stop";
        EXPECT_FALSE(gameplay_->SnowParticale->activeSelf());
        ASSERT_NO_FATAL_FAILURE(driveUntil(
            0, [&] { return !controls->activeSelf(); }, "to the drop-off"));
        EXPECT_TRUE(gameplay_->SnowParticale->activeSelf()) << "no snowfall on the way";
    } else {
        ASSERT_NO_FATAL_FAILURE(driveUntil(
            2 * level, [&] { return !controls->activeSelf(); }, "to the pick-up"));
        app_->frame();
        for (Key key : {Key::Up, Key::Down, Key::Left, Key::Right})
            EXPECT_FALSE(Input::held(key)) << "a key held while the stop has the bus";
        ASSERT_TRUE(runUntil([&] { return controls->activeSelf(); }, 45)) << "the pick-up never ended";
        for (const ObjectRef& w : walkers(k)) EXPECT_FALSE(w) << "a walker was left at the stop";
        ASSERT_NO_FATAL_FAILURE(driveUntil(
            2 * level + 1, [&] { return !controls->activeSelf(); }, "to the drop-off"));
    }
    ASSERT_TRUE(runUntil([&] { return gameplay_->Level_passed->activeSelf(); }, 45)) << "no level complete";
    EXPECT_EQ(keys::Snow.get(), k);
    EXPECT_EQ(blockedFrames_, 0) << "frames the chase camera did not see the bus";
    EXPECT_EQ(keys::TotalCash.get(), 1000);
    // The ridge stands 4.5 m over the valley floor.
    if (strongEngine)
        EXPECT_GT(highest_, 4.0f) << "the way does not cross the ridge";
    else
        EXPECT_LT(highest_, 1.0f) << "the way crosses the ridge without the strong engine";
}

INSTANTIATE_TEST_SUITE_P(TenLevels, SnowRoute, testing::Range(0, 10),
                         [](const testing::TestParamInfo<int>& i) {
                             return "Level" + std::to_string(i.param);
                         });

}  // namespace
}  // namespace kb::game
