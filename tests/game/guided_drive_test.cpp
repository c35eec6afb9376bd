// Every city level can be finished by a driver who sees only what the player sees: the HUD guidance
// mark (its angle from the bus's heading and the distance to the stop, read from the guide's state as
// automation prints it) and the bus's speed. It holds and lets go of the arrow keys. If that is
// enough to get from the start to the pick-up and on to the drop-off, the guidance is enough for a
// player; a mark that points the wrong way, a leg that is not followed or a way the mark leads into a
// wall all leave this driver lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "city_game.hpp"
#include "engine/platform/input.hpp"
#include "engine/ui/widgets.hpp"
#include "game/missions/route_guide.hpp"
#include "game/state/keys.hpp"
#include "packages/vehicle/vehicle_controller.hpp"

namespace kb::game {
namespace {

// What the driver reads off the screen.
struct Seen {
    bool mark = false;   // the guide mark is up: the player has the bus
    float angle = 0;     // degrees, + to the right
    float distance = 0;  // metres to the stop
    float speed = 0;     // km/h
};

// Turns what it sees into keys: steers towards where the mark points, slows for a mark far off to
// the side and for the stop ahead, and brakes to a stop when the mark says it is there. It reacts to
// how the mark moves, not to any figure of the bus's tuning.
class MarkDriver {
public:
    void drive(const Seen& s) {
        // Where the mark will point in a moment, from how it is moving: steer for that, so the bus
        // does not swing past the way.
        const float turning = s.angle - lastAngle_;
        lastAngle_ = s.angle;
        const float soon = s.angle + 20 * std::clamp(turning, -3.0f, 3.0f);
        const bool backwards = std::abs(s.angle) > 100;
        Input::setKey(Key::Right, soon > 2);
        Input::setKey(Key::Left, soon < -2);

        float want = 28;
        if (std::abs(s.angle) > 12) want = 16;
        if (std::abs(s.angle) > 35) want = 9;
        want = std::min(want, 6 + 0.6f * s.distance);
        if (backwards) want = 6;
        Input::setKey(Key::Up, s.speed < want - 1);
        Input::setKey(Key::Down, s.speed > want + 3 && s.speed > 1);
    }
    static void letGo() {
        for (Key k : {Key::Up, Key::Down, Key::Left, Key::Right}) Input::setKey(k, false);
    }

private:
    float lastAngle_ = 0;
};

class GuidedDrive : public test::CityScene, public testing::WithParamInterface<int> {
protected:
    Seen look() const {
        const nlohmann::json g = guide_->state();
        const nlohmann::json v = vehicle_->state();
        return {g.at("shown").get<bool>(), g.at("angle").get<float>(), g.at("distance").get<float>(),
                v.at("speedKmh").get<float>()};
    }

    // Drives by the mark until the stop takes the bus (the mark goes); fails with what it last saw.
    void driveLeg(const char* leg) {
        MarkDriver driver;
        float lastDistance = look().distance;
        for (int frame = 0; frame < 60 * 300; ++frame) {
            const Seen s = look();
            if (!s.mark) {
                MarkDriver::letGo();
                return;
            }
            driver.drive(s);
            app_->frame();
            if (frame % 30 == 0) expectNoArrowBehind(leg);
            // Twenty seconds without getting 5 m nearer the stop: lost or stuck.
            if (frame % 1200 == 1199) {
                if (look().distance > lastDistance - 5) break;
                lastDistance = look().distance;
            }
        }
        MarkDriver::letGo();
        const Seen s = look();
        const glm::vec3 p = bus_->position();
        FAIL() << leg << ": the mark never led the bus there; it stands at (" << p.x << ", " << p.z
               << "), the mark says " << s.angle << " degrees, " << s.distance << " m, at " << s.speed
               << " km/h";
    }

    // The arrows shown are the next stretch ahead: none under or behind the bus while it is on the way.
    void expectNoArrowBehind(const char* leg) {
        if (guide_->guidance().fix.off > 2) return;
        const Object* root = player_->Arrows[static_cast<std::size_t>(guide_->leg())].get();
        const glm::vec3 front = bus_->position() + bus_->forward() * guide_->frontOffset;
        for (const Object* arrow : root->children()) {
            if (!arrow->activeSelf()) continue;
            EXPECT_GT(glm::dot(arrow->position() - front, bus_->forward()), 0)
                << leg << ": " << arrow->path() << " is shown behind the bus";
        }
    }

    Object* bus_ = nullptr;
    VehicleController* vehicle_ = nullptr;
    RouteGuide* guide_ = nullptr;
};

TEST_P(GuidedDrive, ALevelDrivenByTheGuideMarkAloneFromStartToDropOff) {
    const int level = GetParam();
    loadCity(level);
    bus_ = gameplay_->Player.get();
    vehicle_ = bus_->getComponent<VehicleController>();
    auto guides = world().componentsOf<RouteGuide>();
    ASSERT_EQ(guides.size(), 1u);
    guide_ = guides[0];

    ASSERT_NO_FATAL_FAILURE(startDriving());
    ASSERT_TRUE(look().mark) << "no guide mark while driving";

    ASSERT_NO_FATAL_FAILURE(driveLeg("to the pick-up"));
    ASSERT_TRUE(runUntil([&] { return look().mark; }, 45)) << "the pick-up never gave the bus back";
    EXPECT_EQ(guide_->leg(), 2 * level + 1) << "the mark does not lead to the drop-off";
    ASSERT_NO_FATAL_FAILURE(driveLeg("to the drop-off"));
    ASSERT_TRUE(runUntil([&] { return gameplay_->Level_passed->activeSelf(); }, 45)) << "no level complete";
    EXPECT_FALSE(look().mark) << "the mark stays over the level-complete panel";
    EXPECT_EQ(keys::Level.get(), level + 1);
}

INSTANTIATE_TEST_SUITE_P(TenLevels, GuidedDrive, testing::Range(0, 10),
                         [](const testing::TestParamInfo<int>& i) {
                             return "Level" + std::to_string(i.param);
                         });

}  // namespace
}  // namespace kb::game
