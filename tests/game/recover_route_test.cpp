// Recover along the whole of every level of both campaigns: wherever the bus leaves the way (a few
// metres aside, turned across it, tipped and in the air, over the ridge, the bridge or a street), the
// button puts it back on the nearest point of the way, on the ground, upright on its four wheels and
// standing still, whichever view the player is looking through.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <tuple>

#include "city_game.hpp"
#include "engine/ui/widgets.hpp"
#include "game/missions/route_guide.hpp"
#include "packages/vehicle/vehicle_controller.hpp"
#include "snow_game.hpp"

namespace kb::game {
namespace {

using test::Campaign;

class RecoverAlongTheWay : public test::GameScene,
                           public testing::WithParamInterface<std::tuple<Campaign, int>> {
protected:
    void load(Campaign c, int level) {
        if (c == Campaign::City) {
            Level_Selection::LevelNO = level;
            ASSERT_NO_FATAL_FAILURE(loadScene("GamePlay"));
            auto* g = world().componentsOf<Gameplay003>().at(0);
            mission_ = g;
            engineStart_ = g->EngineStart.get();
            nextView_ = [g] { g->cameraAngels(); };
        } else {
            Level_Selection::LevelNOSnow = level;
            ASSERT_NO_FATAL_FAILURE(loadScene("Snow"));
            auto* g = world().componentsOf<GameplaySnow004>().at(0);
            mission_ = g;
            engineStart_ = g->EngineStart.get();
            nextView_ = [g] { g->cameraAngels(); };
        }
        guide_ = world().componentsOf<RouteGuide>().at(0);
        bus_ = mission_->missionView().Player.get();
        vehicle_ = bus_->getComponent<VehicleController>();
    }

    // Knocks the bus off the way at `along` metres of the leg, shows the next view, presses Recover
    // and checks where the bus stands a second later.
    void recoverAt(const RouteWay& way, float along, int sample) {
        SCOPED_TRACE(std::to_string(along) + " m along");
        const glm::vec2 p = way.pointAt(along), q = way.pointAt(along + 1);
        const glm::vec2 dir = glm::normalize(q - p), right(dir.y, -dir.x);
        // Alternately to the right and the left, turned across, tipped, a metre or two up.
        const float side = sample % 2 ? 3.0f : -3.0f;
        const glm::vec2 at = p + right * side;
        bus_->setPosition({at.x, bus_->position().y + 1.5f, at.y});
        bus_->setRotation(glm::angleAxis(std::atan2(dir.x, dir.y) + glm::radians(70.0f), glm::vec3(0, 1, 0)) *
                          glm::angleAxis(glm::radians(sample % 3 == 0 ? 80.0f : 20.0f), glm::vec3(0, 0, 1)));
        nextView_();
        frames(3);
        Object* button = guide_->recoverButton.get();
        ASSERT_TRUE(button && button->activeInHierarchy()) << "no recover button in this view";
        ASSERT_TRUE(button->getComponent<Button>()->press());
        frames(60);
        EXPECT_GT((bus_->rotation() * glm::vec3(0, 1, 0)).y, 0.99f) << "not upright";
        EXPECT_EQ(vehicle_->wheelsOnGround(), 4) << "not on its wheels";
        EXPECT_LT(std::abs(vehicle_->speedKmh()), 0.5f) << "still moving (falling?)";
        EXPECT_LT(guide_->guidance().fix.off, 1.0f) << "not on the way";
        EXPECT_NEAR(guide_->guidance().fix.along, along, 15) << "not the nearest point of the way";
    }

    MissionController* mission_ = nullptr;
    Object* engineStart_ = nullptr;
    std::function<void()> nextView_;
    RouteGuide* guide_ = nullptr;
    Object* bus_ = nullptr;
    VehicleController* vehicle_ = nullptr;
};

TEST_P(RecoverAlongTheWay, LandsTheBusOnTheWayUprightAtEveryPointOfEveryLeg) {
    const auto [campaign, level] = GetParam();
    ASSERT_NO_FATAL_FAILURE(load(campaign, level));
    const MissionView view = mission_->missionView();
    if (view.Skipbtn->activeInHierarchy()) {
        ASSERT_TRUE(view.Skipbtn->getComponent<Button>()->press());
    }
    ASSERT_TRUE(runUntil([&] { return engineStart_->activeInHierarchy(); }, 40)) << "no engine-start button";
    ASSERT_TRUE(engineStart_->getComponent<Button>()->press());
    const StopView stops = stopsOf(mission_);
    int sample = 0;
    for (int legs = 0; legs < 2; ++legs) {
        ASSERT_TRUE(runUntil([&] { return guide_->leg() >= 0 && guide_->playerHasBus(); }, 45))
            << "the player never got the bus";
        const int leg = guide_->leg();
        SCOPED_TRACE("leg " + std::to_string(leg));
        const RouteWay way = guide_->way();
        // Short of the bay, whose trigger would start the stop.
        for (float along = 5; along < way.length() - 30; along += 20) {
            ASSERT_NO_FATAL_FAILURE(recoverAt(way, along, sample++));
            if (HasFailure()) return;
        }
        // The stop takes the bus; then either the next leg or the level's end.
        Object* bay = (*stops.Parking)[static_cast<std::size_t>(leg)].get();
        bus_->setPosition(bay->position());
        bus_->setRotation(bay->rotation());
        ASSERT_TRUE(runUntil([&] { return !stops.controls->activeSelf(); }, 5)) << "the stop did not start";
        ASSERT_TRUE(
            runUntil([&] { return stops.controls->activeSelf() || view.Level_passed->activeSelf(); }, 60));
        if (view.Level_passed->activeSelf()) break;
    }
    EXPECT_GT(sample, 5) << "too few points tried";
}

INSTANTIATE_TEST_SUITE_P(BothCampaigns, RecoverAlongTheWay,
                         testing::Combine(testing::Values(Campaign::City, Campaign::Snow),
                                          testing::Range(0, 10)),
                         test::campaignLevelName);

}  // namespace
}  // namespace kb::game
