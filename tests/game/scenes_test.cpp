// The game's own scene data: every scene loads without an error, the city scene gives its scripts every
// reference and count they rely on, and each of the ten city levels plays through as its data lays it
// out: the bus parks in the pick-up bay, every walker walks into the boarding trigger and takes a seat,
// and the drop-off completes the level with the figures standing by the bus.
#include <gtest/gtest.h>

#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "app/game_app.hpp"
#include "city_game.hpp"
#include "engine/anim/animator.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/components.hpp"
#include "engine/scene/scene_loader.hpp"
#include "game/ads/ads_manager.hpp"
#include "game/missions/doors.hpp"
#include "game/missions/gameplay003.hpp"
#include "game/missions/player003.hpp"
#include "game/missions/rotate.hpp"
#include "game/state/keys.hpp"
#include "game/state/level_selection.hpp"
#include "packages/paths/path_follower.hpp"
#include "packages/vehicle/vehicle_controller.hpp"
#include "scene_checks.hpp"

namespace kb::game {
namespace {

using test::CityScene;
using test::kAssets;
constexpr int kWalkers[10] = {3, 3, 2, 4, 3, 4, 3, 4, 3, 5};
// The drop-off figures each stop shows.
const std::vector<std::vector<int>> kFigures = {
    {0, 1, 2},        {3, 4, 5},    {6, 7},           {8, 0, 1, 2}, {9, 10, 11},
    {12, 13, 14, 15}, {16, 17, 18}, {19, 20, 21, 22}, {23, 24, 25}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}};

TEST(GameScenes, EverySceneOfTheListLoadsWithoutAnError) {
    app::registerAllTypes();
    std::vector<std::string> errors = SceneLoader::check(kAssets);
    std::string all;
    for (const std::string& e : errors) all += e + "\n";
    EXPECT_TRUE(errors.empty()) << all;
}

TEST_F(CityScene, ScriptsGetEveryReferenceAndEveryCountTheyRelyOn) {
    loadCity(0);
    const Player003& p = *player_;
    const Gameplay003& g = *gameplay_;
    auto* door = world().componentsOf<Dooropenclose>().at(0);

    test::expectCounts({
        {"LEVELS", g.LEVELS, 10},
        {"posstions", g.posstions, 10},
        {"L1CamPos", g.L1CamPos, 3},
        {"tyres", g.tyres, 6},
        {"CameraAngles", g.CameraAngles, 5},
        {"PikingPos", p.PikingPos, 10},
        {"Drop_pos", p.Drop_pos, 10},
        {"Parking", p.Parking, 20},
        {"Arrows", p.Arrows, 20},
        {"DropChar", p.DropChar, 26},
        {"sittingpersons", door->sittingpersons, 10},
    });
    EXPECT_EQ(g.BusTextures.size(), 7u);
    for (Texture* t : g.BusTextures) EXPECT_NE(t, nullptr);
    for (const ObjectRef& wheel : g.tyres) EXPECT_NE(wheel->getComponent<Rotate>(), nullptr) << wheel->path();
    for (const ObjectRef& cam : g.CameraAngles)
        EXPECT_NE(cam->getComponent<Camera>(), nullptr) << cam->path();
    for (const ObjectRef& seat : door->sittingpersons) EXPECT_FALSE(seat->activeSelf()) << seat->path();
    for (const ObjectRef& figure : p.DropChar) EXPECT_FALSE(figure->activeSelf()) << figure->path();
    ASSERT_TRUE(p.PlayerCam);
    EXPECT_TRUE(p.PlayerCam->getComponent<Animator>()->hasFlag("back"));
    EXPECT_TRUE(p.Door->hasFlag("open") && p.Door->hasFlag("close"));
    EXPECT_TRUE(p.Manager && p.Rcccam && p.controls && p.DoorSound);
    EXPECT_EQ(gameplay_->Player->tag(), "Player");

    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE("stop " + std::to_string(k));
        // The stop tags sit on the parking markers, which carry the trigger the bus drives into; the
        // drop-off marker and its arrow wait for the pick-up.
        Object* pick = p.Parking[2 * k - 2].get();
        Object* drop = p.Parking[2 * k - 1].get();
        EXPECT_EQ(pick->tag(), "Pik" + std::to_string(k));
        EXPECT_EQ(drop->tag(), "Drop" + std::to_string(k));
        for (Object* m : {pick, drop}) test::expectTrigger(*m);
        EXPECT_TRUE(pick->activeSelf());
        EXPECT_FALSE(drop->activeSelf());
        EXPECT_TRUE(p.Arrows[2 * k - 2]->activeSelf());
        EXPECT_FALSE(p.Arrows[2 * k - 1]->activeSelf());

        test::expectWalkers(p.walkers(k), kWalkers[k - 1]);
    }
}

class CityLevel : public CityScene, public testing::WithParamInterface<int> {};

// The city's bus on its wheels: it stands still until the engine-start button is pressed, then the
// accelerator takes it along its heading and the steering turns it, its wheels rolling and steering
// where the player sees them.
TEST_F(CityScene, TheBusDrivesOnceTheEngineIsStartedAndItsWheelsShowIt) {
    loadCity(0);
    gameplay_->Skip();
    Object* bus = gameplay_->Player.get();
    auto* vc = bus->getComponent<VehicleController>();
    ASSERT_NE(vc, nullptr);
    Object* start = gameplay_->EngineStart.get();
    ASSERT_TRUE(start->activeInHierarchy());
    Object* wheel = bus->findChild("Wheel0");  // front left
    const glm::quat wheelRest = wheel->localRotation();
    const glm::vec3 from = bus->position();

    Input::setKey(Key::Up, true);
    frames(120);
    EXPECT_LT(glm::distance(bus->position(), from), 0.05f) << "drove before the engine was started";
    EXPECT_EQ(vc->wheelsOnGround(), 4);

    ASSERT_TRUE(start->getComponent<Button>()->press());
    frames(1);
    EXPECT_TRUE(vc->engineRunning);
    EXPECT_FALSE(start->activeSelf());
    frames(240);
    Input::setKey(Key::Up, false);
    const glm::vec3 moved = bus->position() - from;
    EXPECT_GT(glm::dot(moved, bus->forward()), 10) << "4 s of full throttle";
    EXPECT_GT(vc->speedKmh(), 15);
    EXPECT_LT(glm::dot(wheel->localRotation(), wheelRest), 0.999f) << "the wheel did not roll";

    Input::setKey(Key::Right, true);
    frames(60);  // held for a second: the steering is wound on to full lock
    // The tyre's axis is its axle; it rolls across it, and forward is the way with +Z.
    const glm::vec3 axle = wheel->localRotation() * glm::vec3(0, 1, 0);
    glm::vec3 rolls = glm::normalize(glm::cross(axle, glm::vec3(0, 1, 0)));
    if (rolls.z < 0) rolls = -rolls;
    Input::setKey(Key::Right, false);
    EXPECT_GT(rolls.x, 0.3f) << "the front wheel points right";
    EXPECT_NEAR(axle.y, 0, 0.05f) << "the wheel stays upright";
}

TEST_P(CityLevel, EveryWalkerBoardsAndTheDropOffCompletesTheLevel) {
    const int level = GetParam();
    const int k = level + 1;
    loadCity(level);
    gameplay_->Skip();
    Object* bus = gameplay_->Player.get();
    Object* bay = player_->PikingPos[level].get();
    const auto walkers = player_->walkers(k);

    // Start point, level root and label of the level.
    EXPECT_LT(glm::distance(bus->position(), gameplay_->posstions[level]->position()), 0.05f);
    EXPECT_TRUE(gameplay_->LEVELS[level]->activeInHierarchy());
    EXPECT_EQ(gameplay_->LevelNo->text(), std::to_string(k));

    driveInto(player_->Parking[2 * level].get());
    frames(30);
    // Parked in the bay, and nobody has boarded before being sent.
    EXPECT_LT(glm::distance(bus->position(), bay->position()), 0.05f);
    for (const ObjectRef& w : walkers) EXPECT_TRUE(w) << "a walker boarded before the door opened";

    ASSERT_TRUE(runUntil([&] { return player_->controls->activeSelf(); }, 45)) << "the pick-up never ended";
    for (std::size_t i = 0; i < walkers.size(); ++i)
        EXPECT_FALSE(walkers[i]) << "walker " << i << " never reached the boarding trigger";
    auto* door = world().componentsOf<Dooropenclose>().at(0);
    for (std::size_t n = 0; n < 10; ++n)
        EXPECT_EQ(door->sittingpersons[n]->activeSelf(), n < walkers.size()) << "seat " << n;
    // The walkers never shoved the bus out of its bay.
    EXPECT_LT(glm::distance(bus->position(), bay->position()), 0.05f);

    Object* dropMarker = player_->Parking[2 * level + 1].get();
    ASSERT_TRUE(dropMarker->activeInHierarchy()) << "the pick-up did not open the drop-off";
    driveInto(dropMarker);
    ASSERT_TRUE(runUntil([&] { return gameplay_->Level_passed->activeSelf(); }, 45)) << "no level complete";
    EXPECT_EQ(keys::Level.get(), k);
    EXPECT_EQ(keys::TotalCash.get(), 1000);
    // The figures step out by the door of the bus, wherever their stop is.
    Object* doorObject = player_->Door->object();
    for (int f : kFigures[level]) {
        Object* figure = player_->DropChar[f].get();
        EXPECT_TRUE(figure->activeSelf()) << figure->path();
        EXPECT_LT(glm::distance(figure->position(), doorObject->position()), 5.0f) << figure->path();
    }
}

INSTANTIATE_TEST_SUITE_P(TenLevels, CityLevel, testing::Range(0, 10),
                         [](const testing::TestParamInfo<int>& i) {
                             return "Level" + std::to_string(i.param);
                         });

}  // namespace
}  // namespace kb::game
