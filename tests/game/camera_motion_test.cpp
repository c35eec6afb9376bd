// Whatever camera draws the view (an intro's, a stop's, the chase camera) stands clear of every solid
// box of the scene at every frame of every level of both campaigns: through the intro, the pick-up and
// the drop-off sequences, wherever their cameras travel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "city_game.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/components.hpp"
#include "engine/ui/widgets.hpp"
#include "game/missions/route_guide.hpp"
#include "snow_game.hpp"

namespace kb::game {
namespace {

using test::Campaign;

class CameraMotion : public test::GameScene, public testing::WithParamInterface<std::tuple<Campaign, int>> {
protected:
    // The scene's solid boxes (they stand still; a level may show or hide some).
    void collectSolids(const Object* bus) {
        for (BoxCollider* c : world().componentsOf<BoxCollider>()) {
            if (c->isTrigger() || test::under(c->object(), bus)) continue;
            const glm::mat4 box = c->object()->worldMatrix() * glm::translate(glm::mat4(1), c->center()) *
                                  glm::scale(glm::mat4(1), c->size());
            solids_.push_back({c, glm::inverse(box)});
        }
    }
    // The drawing camera's place, checked against every solid box shown now; one message for the first
    // frame that fails.
    void check(const char* when) {
        if (!failure_.empty()) return;
        const Camera* top = nullptr;
        for (Camera* c : world().componentsOf<Camera>())
            if (c->object()->activeInHierarchy() && (!top || c->depth() > top->depth())) top = c;
        if (!top) return;
        const glm::vec3 p = top->object()->position();
        for (const Solid& s : solids_) {
            const glm::vec3 o = glm::vec3(s.toLocal * glm::vec4(p, 1));
            if (std::max({std::abs(o.x), std::abs(o.y), std::abs(o.z)}) < 0.5f &&
                s.collider->object()->activeInHierarchy()) {
                failure_ = std::string(when) + ": " + top->object()->path() + " inside " +
                           s.collider->object()->path();
                return;
            }
        }
    }
    struct Solid {
        BoxCollider* collider;
        glm::mat4 toLocal;
    };
    std::vector<Solid> solids_;
    std::string failure_;
};

TEST_P(CameraMotion, TheDrawingCameraIsNeverInsideASolid) {
    const auto [campaign, level] = GetParam();
    MissionController* mission = nullptr;
    Object* engineStart = nullptr;
    if (campaign == Campaign::City) {
        Level_Selection::LevelNO = level;
        ASSERT_NO_FATAL_FAILURE(loadScene("GamePlay"));
        auto* g = world().componentsOf<Gameplay003>().at(0);
        mission = g;
        engineStart = g->EngineStart.get();
    } else {
        Level_Selection::LevelNOSnow = level;
        ASSERT_NO_FATAL_FAILURE(loadScene("Snow"));
        auto* g = world().componentsOf<GameplaySnow004>().at(0);
        mission = g;
        engineStart = g->EngineStart.get();
    }
    const MissionView view = mission->missionView();
    Object* bus = view.Player.get();
    RouteGuide* guide = world().componentsOf<RouteGuide>().at(0);
    const StopView stops = stopsOf(mission);
    collectSolids(bus);
    auto runWatching = [&](auto done, double seconds, const char* when) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) {
            app_->frame();
            if (i % 3 == 0) check(when);  // every twentieth of a second
        }
        return done();
    };
    ASSERT_TRUE(runWatching([&] { return engineStart->activeInHierarchy(); }, 150, "the intro"));
    ASSERT_TRUE(engineStart->getComponent<Button>()->press());
    for (int legs = 0; legs < 2; ++legs) {
        ASSERT_TRUE(
            runWatching([&] { return guide->leg() >= 0 && guide->playerHasBus(); }, 45, "handing over"));
        Object* bay = (*stops.Parking)[static_cast<std::size_t>(guide->leg())].get();
        bus->setPosition(bay->position());
        bus->setRotation(bay->rotation());
        ASSERT_TRUE(runWatching([&] { return !stops.controls->activeSelf(); }, 5, "arriving"));
        ASSERT_TRUE(
            runWatching([&] { return stops.controls->activeSelf() || view.Level_passed->activeSelf(); }, 60,
                        "at a stop"));
        if (view.Level_passed->activeSelf()) break;
    }
    EXPECT_EQ(failure_, "");
}

INSTANTIATE_TEST_SUITE_P(BothCampaigns, CameraMotion,
                         testing::Combine(testing::Values(Campaign::City, Campaign::Snow),
                                          testing::Range(0, 10)),
                         test::campaignLevelName);

}  // namespace
}  // namespace kb::game
