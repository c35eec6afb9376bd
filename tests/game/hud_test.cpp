// The driving HUD's speedometer and the overhead map, on the real scenes: the speedometer reads the
// bus's speed while the player drives and is gone while an intro or a stop has the bus; the map frames
// every place a level puts the bus, its route and its two stops under the banners and above the
// driving controls, in both campaigns.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "city_game.hpp"
#include "engine/platform/input.hpp"
#include "engine/render/components.hpp"
#include "engine/render/render_system.hpp"
#include "game/missions/scene_behaviours.hpp"
#include "packages/vehicle/vehicle_controller.hpp"
#include "snow_game.hpp"

namespace kb::game {
namespace {

// The reference screen: banners stand in its top 100 pixels, the driving controls (which stay over
// the map) in its bottom 200, their pads from 545 down.
constexpr glm::ivec2 kScreen{1280, 720};
constexpr float kBanners = 100, kPadsTop = 545;

class CitySpeedometer : public test::CityScene {};

TEST_F(CitySpeedometer, ReadsTheSpeedWhileThePlayerDrivesAndGoesWhileTheStopHasTheBus) {
    loadCity(2);  // no intro
    auto meters = world().componentsOf<Speedometer>();
    ASSERT_EQ(meters.size(), 1u);
    const Speedometer& m = *meters[0];
    Object* dial = m.dial.get();
    const Label* text = m.speedText.get();
    ASSERT_TRUE(dial && text);
    const auto* bus = gameplay_->Player->getComponent<VehicleController>();

    frames(2);
    EXPECT_FALSE(dial->activeInHierarchy()) << "shown before the engine runs, over the engine-start button";
    ASSERT_NO_FATAL_FAILURE(startDriving());
    frames(1);
    EXPECT_TRUE(dial->activeInHierarchy()) << "not shown once the engine runs";
    EXPECT_EQ(text->text(), "0");

    const auto reads = [&] { return std::to_string(std::lround(std::abs(bus->speedKmh()))); };
    Input::setKey(Key::Up, true);
    frames(60 * 4);
    Input::setKey(Key::Up, false);
    frames(1);
    EXPECT_GT(bus->speedKmh(), 10);
    EXPECT_EQ(text->text(), reads());
    // Backing up reads the same way, without a sign.
    Input::setKey(Key::Down, true);
    ASSERT_TRUE(runUntil([&] { return bus->speedKmh() < -3; }, 20)) << "the bus never backed up";
    Input::setKey(Key::Down, false);
    frames(1);
    EXPECT_EQ(text->text(), reads());
    EXPECT_EQ(text->text().find('-'), std::string::npos);

    // The stop takes the bus: its camera shows the door, not the speed.
    driveInto(player_->Parking[4].get());
    frames(2);
    EXPECT_FALSE(dial->activeInHierarchy()) << "shown while the stop has the bus";
    Object* controls = player_->controls.get();
    ASSERT_TRUE(runUntil([&] { return controls->activeSelf(); }, 45));
    frames(1);
    EXPECT_TRUE(dial->activeInHierarchy()) << "not back when the stop hands the bus back";
}

// Where a world point lands on the reference screen through the map camera.
glm::vec2 onMap(const Camera& cam, glm::vec3 p) {
    const auto s = RenderSystem::worldToScreen(cam, kScreen, p);
    return s ? *s : glm::vec2(-1);
}

void expectInTheBand(const Camera& cam, glm::vec3 p, const std::string& what) {
    const glm::vec2 s = onMap(cam, p);
    EXPECT_TRUE(s.x > 0 && s.x < static_cast<float>(kScreen.x)) << what << " is off the map, at x " << s.x;
    EXPECT_GT(s.y, kBanners) << what << " is under the banners";
    EXPECT_LT(s.y, kPadsTop) << what << " is under the driving controls";
}

// The map shows the bus wherever the level puts it, and all of the level's route and stops.
void expectLevelOnTheMap(World& w, const std::vector<ObjectRef>& starts, const std::vector<ObjectRef>& levels,
                         const std::vector<ObjectRef>& picks, const std::vector<ObjectRef>& drops) {
    Object* mapCamera = nullptr;
    for (Camera* c : w.componentsOf<Camera>())
        if (c->object()->name() == "MapCamera") mapCamera = c->object();
    ASSERT_NE(mapCamera, nullptr);
    const Camera& cam = *mapCamera->getComponent<Camera>();
    EXPECT_FALSE(cam.fog()) << "the map sees through the fog";
    for (std::size_t k = 0; k < levels.size(); ++k) {
        const std::string level = "level " + std::to_string(k + 1);
        expectInTheBand(cam, starts[k]->position(), level + ": the start");
        expectInTheBand(cam, picks[k]->position(), level + ": the pick-up");
        expectInTheBand(cam, drops[k]->position(), level + ": the drop-off");
        const Object* route = levels[k]->findChild("MapRoute");
        ASSERT_NE(route, nullptr) << level << ": no route on the map";
        int lines = 0;
        bool pickUp = false, dropOff = false;
        for (std::size_t i = 0; i < route->childCount(); ++i) {
            const Object* part = route->child(i);
            expectInTheBand(cam, part->position(), level + ": " + part->name());
            lines += part->name().rfind("Line", 0) == 0;
            pickUp |= part->name() == "PickUpMark";
            dropOff |= part->name() == "DropOffMark";
            // Nothing of it is too close to the camera's planes to be drawn.
            const float depth = glm::dot(part->position() - mapCamera->position(), mapCamera->forward());
            EXPECT_TRUE(depth > cam.nearPlane() && depth < cam.farPlane()) << level << ": " << part->name();
        }
        EXPECT_GT(lines, 10) << level;
        EXPECT_TRUE(pickUp && dropOff) << level << ": a stop is not on the map";
        // Its pick-up mark stands over the pick-up bay, its drop-off mark over the drop-off bay.
        const glm::vec3 bays[2] = {picks[k]->position(), drops[k]->position()};
        const char* marks[2] = {"PickUpMark", "DropOffMark"};
        for (int i = 0; i < 2; ++i) {
            const Object* mark = route->findChild(marks[i]);
            if (!mark) continue;
            EXPECT_LT(glm::distance(glm::vec2(mark->position().x, mark->position().z),
                                    glm::vec2(bays[i].x, bays[i].z)),
                      3)
                << level << ": " << marks[i];
        }
    }
}

class CityMap : public test::CityScene {};

TEST_F(CityMap, FramesEveryLevelsPlacesRouteAndStopsClearOfTheBannersAndControls) {
    loadCity(0);
    expectLevelOnTheMap(world(), gameplay_->posstions, gameplay_->LEVELS, player_->PikingPos,
                        player_->Drop_pos);
}

class SnowMap : public test::SnowScene {};

TEST_F(SnowMap, FramesEveryLevelsPlacesRouteAndStopsClearOfTheBannersAndControls) {
    loadSnow(1);
    expectLevelOnTheMap(world(), gameplay_->posstions, gameplay_->LEVELS, snow_->PikingPos, snow_->Drop_pos);
}

}  // namespace
}  // namespace kb::game
