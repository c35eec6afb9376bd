// The snow scene's data: its scripts get every reference and count they rely on, the level-0 boarding
// happens where the bus stands with the way on and the snowfall trigger ahead of it, and each of the
// ten snow levels plays through as its data lays it out: every walker boards, and the drop-off
// completes the level with the figures by the bus.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/platform/input.hpp"
#include "engine/render/components.hpp"
#include "game/missions/doors.hpp"
#include "game/missions/gameplay003.hpp"
#include "game/missions/rotate.hpp"
#include "game/state/keys.hpp"
#include "packages/paths/path_follower.hpp"
#include "packages/vehicle/vehicle_controller.hpp"
#include "scene_checks.hpp"
#include "snow_game.hpp"

namespace kb::game {
namespace {

using test::SnowScene;
constexpr int kSnowWalkers[10] = {3, 3, 2, 4, 3, 4, 3, 4, 3, 5};
// The drop-off figures each snow stop shows.
const std::vector<std::vector<int>> kSnowFigures = {
    {0, 1, 2},        {3, 4, 5},    {6, 7},           {9, 0, 1, 2}, {9, 10, 11},
    {12, 13, 14, 15}, {16, 17, 18}, {19, 20, 21, 22}, {23, 24, 25}, {0, 1, 2, 3, 4, 5, 6, 7}};

// The nearest of a route's arrows to p, on the ground.
float nearestArrow(const Object& route, glm::vec3 p) {
    float best = 1e9f;
    for (std::size_t i = 0; i < route.childCount(); ++i) {
        const glm::vec3 a = route.child(i)->position();
        best = std::min(best, glm::distance(glm::vec2(a.x, a.z), glm::vec2(p.x, p.z)));
    }
    return best;
}

TEST_F(SnowScene, ScriptsGetEveryReferenceAndEveryCountTheyRelyOn) {
    loadSnow(2);
    const Player004Snow& s = *snow_;
    const GameplaySnow004& g = *gameplay_;
    auto* door = world().componentsOf<Dooropenclose>().at(0);

    test::expectCounts({
        {"LEVELS", g.LEVELS, 10},
        {"posstions", g.posstions, 10},
        {"CameraAngles", g.CameraAngles, 5},
        {"PikingPos", s.PikingPos, 10},
        {"Drop_pos", s.Drop_pos, 10},
        {"Parking", s.Parking, 20},
        {"Arrows", s.Arrows, 20},
        {"DropChar", s.DropChar, 26},
        {"sittingpersons", door->sittingpersons, 10},
    });
    EXPECT_EQ(g.BusTextures.size(), 7u);
    for (Texture* t : g.BusTextures) EXPECT_NE(t, nullptr);
    EXPECT_TRUE(g.material1 && g.material2);
    for (const ObjectRef* cam : {&g.L1cam, &g.L1cam2, &g.L4Cam}) {
        ASSERT_TRUE(*cam);
        EXPECT_NE((*cam)->getComponent<Camera>(), nullptr) << (*cam)->path();
        EXPECT_FALSE((*cam)->activeSelf()) << (*cam)->path();
    }
    for (const ObjectRef& cam : g.CameraAngles)
        EXPECT_NE(cam->getComponent<Camera>(), nullptr) << cam->path();
    ASSERT_TRUE(g.L1Bus);
    ASSERT_GE(g.L1Bus->childCount(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NE(g.L1Bus->child(i)->getComponent<Rotate>(), nullptr) << g.L1Bus->child(i)->path();
    ASSERT_TRUE(g.SnowParticale);
    auto* snowfall = g.SnowParticale->getComponent<ParticleEmitter>();
    ASSERT_NE(snowfall, nullptr);
    EXPECT_EQ(snowfall->kind(), WeatherKind::Snow);
    EXPECT_TRUE(g.Level_passed && g.Level_failed && g.rcc_cam && g.Controls && g.Skipbtn && g.EngineStart &&
                g.Blackpanel && g.Loading && g.completeTextcash && g.LevelNo && g.snow &&
                g.SensitivitySlider && g.MusicSlider && g.SoundSlider && g.Sound);
    EXPECT_EQ(g.Player->tag(), "Player");
    EXPECT_EQ(g.snow.get(), snow_);
    for (const ObjectRef& seat : door->sittingpersons) EXPECT_FALSE(seat->activeSelf()) << seat->path();
    for (const ObjectRef& figure : s.DropChar) EXPECT_FALSE(figure->activeSelf()) << figure->path();
    ASSERT_TRUE(s.PlayerCam);
    EXPECT_TRUE(s.PlayerCam->getComponent<Animator>()->hasFlag("back"));
    EXPECT_TRUE(s.Door->hasFlag("open") && s.Door->hasFlag("close"));
    EXPECT_TRUE(s.Manager && s.Rcccam && s.controls && s.DoorSound);
    EXPECT_EQ(s.Manager.get(), gameplay_);

    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE("stop " + std::to_string(k));
        Object* pick = s.Parking[2 * k - 2].get();
        Object* drop = s.Parking[2 * k - 1].get();
        EXPECT_EQ(drop->tag(), "Drop" + std::to_string(k));
        // Stop 1 is boarded where level number 0 starts: its first leg is the way on to the drop-off,
        // which stands ready from the start, and no "Pik1" trigger could start a second boarding.
        if (k == 1) {
            EXPECT_EQ(pick, drop);
            EXPECT_EQ(s.Arrows[0].get(), s.Arrows[1].get());
            EXPECT_TRUE(drop->activeSelf());
        } else {
            EXPECT_EQ(pick->tag(), "Pik" + std::to_string(k));
            EXPECT_TRUE(pick->activeSelf());
            EXPECT_FALSE(drop->activeSelf());
            // The level-3 intro shows its way to the pick-up when it hands over the bus.
            EXPECT_EQ(s.Arrows[2 * k - 2]->activeSelf(), k != 4);
        }
        for (Object* m : {pick, drop}) test::expectTrigger(*m);
        EXPECT_FALSE(s.Arrows[2 * k - 1]->activeSelf());
        EXPECT_GT(s.Arrows[2 * k - 2]->childCount(), 3u);
        EXPECT_GT(s.Arrows[2 * k - 1]->childCount(), 3u);

        test::expectWalkers(walkers(k), kSnowWalkers[k - 1]);
    }
    const std::vector<Object*> roots = world().roots();
    std::vector<const Object*> all(roots.begin(), roots.end());
    for (std::size_t i = 0; i < all.size(); ++i) {
        for (std::size_t c = 0; c < all[i]->childCount(); ++c) all.push_back(all[i]->child(c));
        if (all[i]->tag() == "Pik1") ADD_FAILURE() << all[i]->path() << " is tagged \"Pik1\"";
    }

    // Level number 0 meets a "snow" trigger on its way on from the boarding, well clear of its start.
    bool onTheWay = false;
    const Object& level0 = *g.LEVELS[0].get();
    for (std::size_t i = 0; i < level0.childCount(); ++i) {
        Object* t = level0.child(i);
        if (t->tag() != "snow") continue;
        auto* box = t->getComponent<BoxCollider>();
        ASSERT_NE(box, nullptr) << t->path();
        EXPECT_TRUE(box->isTrigger()) << t->path();
        if (nearestArrow(*s.Arrows[0].get(), t->position()) < 6 &&
            glm::distance(t->position(), g.posstions[0]->position()) > 20)
            onTheWay = true;
    }
    EXPECT_TRUE(onTheWay) << "no \"snow\" trigger on level number 0's way to its drop-off";
}

// Snow holds the tyres less than the city's asphalt: from the same speed, the full brake stops the snow
// bus in a longer run than the city's, its wheels sliding. Each runs straight ahead from a level start.
class Braking : public SnowScene {
protected:
    // Metres the bus on `scene` runs from 30 km/h under the full brake.
    float brakingRun() {
        Object* bus = nullptr;
        for (auto* v : world().componentsOf<VehicleController>()) bus = v->object();
        auto* vc = bus->getComponent<VehicleController>();
        vc->StartEngine();
        Input::setKey(Key::Up, true);
        const bool fast = runUntil([&] { return vc->speedKmh() >= 30; }, 30);
        Input::setKey(Key::Up, false);
        EXPECT_TRUE(fast) << "never reached 30 km/h";
        const glm::vec3 from = bus->position();
        Input::setKey(Key::Down, true);
        const bool stopped = runUntil([&] { return vc->speedKmh() < 0.5f; }, 10);
        Input::setKey(Key::Down, false);
        EXPECT_TRUE(stopped) << "the brake did not stop the bus";
        return glm::distance(from, bus->position());
    }
};

TEST_F(Braking, TheSnowBusSlidesFurtherUnderTheFullBrakeThanTheCityBus) {
    loadSnow(5);  // a long straight ahead of the start, and its pick-up round the bend after it
    const float snow = brakingRun();
    Level_Selection::LevelNO = 0;
    ASSERT_NO_FATAL_FAILURE(loadScene("GamePlay"));
    for (auto* g : world().componentsOf<Gameplay003>()) g->Skip();
    const float city = brakingRun();
    EXPECT_GT(city, 2.0f);
    EXPECT_GT(snow, city * 1.2f) << "snow " << snow << " m, city " << city << " m";
}

class SnowLevel : public SnowScene, public testing::WithParamInterface<int> {};

TEST_P(SnowLevel, EveryWalkerBoardsAndTheDropOffCompletesTheLevel) {
    const int level = GetParam();
    const int k = level + 1;
    loadSnow(level);
    Object* bus = gameplay_->Player.get();
    Object* bay = snow_->PikingPos[level].get();
    const auto ws = walkers(k);

    EXPECT_LT(glm::distance(bus->position(), gameplay_->posstions[level]->position()), 0.05f);
    EXPECT_TRUE(gameplay_->LEVELS[level]->activeInHierarchy());
    EXPECT_EQ(gameplay_->LevelNo->text(), std::to_string(k));

    if (level == 0) {
        // The intro's own boarding, fast-forwarded: the bus stands at the stop from the start.
        EXPECT_LT(glm::distance(bus->position(), bay->position()), 0.05f);
        gameplay_->Skip();
        ASSERT_TRUE(runUntil([&] { return gameplay_->EngineStart->activeSelf(); }, 30))
            << "the boarding never ended";
    } else {
        driveInto(snow_->Parking[2 * level].get());
        frames(30);
        EXPECT_LT(glm::distance(bus->position(), bay->position()), 0.05f);
        for (const ObjectRef& w : ws) EXPECT_TRUE(w) << "a walker boarded before the door opened";
        ASSERT_TRUE(runUntil([&] { return snow_->controls->activeSelf(); }, 45)) << "the pick-up never ended";
    }
    for (std::size_t i = 0; i < ws.size(); ++i) EXPECT_FALSE(ws[i]) << "walker " << i << " never boarded";
    auto* door = world().componentsOf<Dooropenclose>().at(0);
    for (std::size_t n = 0; n < 10; ++n)
        EXPECT_EQ(door->sittingpersons[n]->activeSelf(), n < ws.size()) << "seat " << n;
    EXPECT_LT(glm::distance(bus->position(), bay->position()), 0.05f) << "shoved out of the bay";

    Object* dropMarker = snow_->Parking[2 * level + 1].get();
    ASSERT_TRUE(dropMarker->activeInHierarchy()) << "the drop-off is not open";
    driveInto(dropMarker);
    ASSERT_TRUE(runUntil([&] { return gameplay_->Level_passed->activeSelf(); }, 45)) << "no level complete";
    EXPECT_EQ(keys::Snow.get(), k);
    EXPECT_EQ(keys::TotalCash.get(), 1000);
    Object* doorObject = snow_->Door->object();
    for (int f : kSnowFigures[level]) {
        Object* figure = snow_->DropChar[f].get();
        EXPECT_TRUE(figure->activeSelf()) << figure->path();
        EXPECT_LT(glm::distance(figure->position(), doorObject->position()), 5.0f) << figure->path();
    }
}

INSTANTIATE_TEST_SUITE_P(TenLevels, SnowLevel, testing::Range(0, 10),
                         [](const testing::TestParamInfo<int>& i) {
                             return "Level" + std::to_string(i.param);
                         });

}  // namespace
}  // namespace kb::game
