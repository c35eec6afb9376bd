// The route guide on the real city scene: only the next stretch of the current leg's arrows is
// painted, none behind the bus, on every level and both legs, and the direction mark never points
// against the turn they make; and the "follow the arrows" banner goes once the bus is under way.
#include "game/missions/route_guide.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "city_game.hpp"
#include "engine/ui/widgets.hpp"

namespace kb::game {
namespace {

class RouteGuideLevel : public test::CityScene, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        CityScene::SetUp();
        loadCity(GetParam());
        bus_ = gameplay_->Player.get();
        guide_ = world().componentsOf<RouteGuide>().at(0);
        ASSERT_NO_FATAL_FAILURE(startDriving());
    }
    // Stands the bus with its front axle on the arrow, facing the way it points, as if driven there.
    void standOn(const Object& arrow) {
        bus_->setRotation(arrow.rotation());
        bus_->setPosition(arrow.position() - bus_->forward() * guide_->frontOffset);
        frames(1);
    }
    // The arrows of the root that are shown: after the bus, a run of the next ones, in front of it.
    void expectNextStretch(const Object& root, std::size_t firstAhead, const std::string& where) {
        std::size_t shown = 0, last = 0;
        for (std::size_t i = 0; i < root.childCount(); ++i) {
            const Object& a = *root.child(i);
            if (!a.activeSelf()) continue;
            EXPECT_GE(i, firstAhead) << where << ": arrow " << i << " is behind the bus";
            if (shown > 0) {
                EXPECT_EQ(i, last + 1) << where << ": a gap in the painted stretch";
            }
            const glm::vec3 front = bus_->position() + bus_->forward() * guide_->frontOffset;
            EXPECT_GT(glm::dot(a.position() - front, bus_->forward()), 0) << where << ": arrow " << i;
            EXPECT_LT(glm::distance(a.position(), front), 82) << where << ": arrow " << i << " is too far on";
            ++shown, last = i;
        }
        const std::size_t left = root.childCount() - std::min(root.childCount(), firstAhead);
        EXPECT_GE(shown, std::min<std::size_t>(left, 5)) << where << ": too few arrows painted";
    }

    // The mark never points to one side while the arrows painted just ahead turn to the other: the
    // first of them within 40 m that points 25 degrees or more off the bus's heading gives the turn.
    void expectMarkAgrees(const Object& root, const std::string& where) {
        const glm::vec3 front = bus_->position() + bus_->forward() * guide_->frontOffset;
        const glm::vec2 heading = ground(bus_->forward());
        for (std::size_t i = 0; i < root.childCount(); ++i) {
            const Object& a = *root.child(i);
            if (!a.activeSelf() || glm::distance(a.position(), front) > 40) continue;
            const float turn = signedAngle(heading, ground(a.forward()));
            if (std::abs(turn) < 25) continue;
            const float mark = guide_->guidance().angle;
            EXPECT_FALSE(mark * turn < 0 && std::abs(mark) > 3)
                << where << ": the mark points " << mark << " degrees while arrow " << i << " turns " << turn;
            return;
        }
    }

    Object* bus_ = nullptr;
    RouteGuide* guide_ = nullptr;
};

TEST_P(RouteGuideLevel, PaintsOnlyTheNextStretchOfTheLegBeingDrivenAndTheMarkTurnsWithIt) {
    const int level = GetParam();
    for (int leg : {2 * level, 2 * level + 1}) {
        SCOPED_TRACE(leg == 2 * level ? "to the pick-up" : "to the drop-off");
        if (leg == 2 * level + 1) {
            // The pick-up hands over to the leg to the drop-off.
            driveInto(player_->Parking[2 * level].get());
            ASSERT_TRUE(runUntil([&] { return guide_->leg() == leg && guide_->guidance().fix.off < 3; }, 5));
        }
        EXPECT_EQ(guide_->leg(), leg);
        const Object& root = *player_->Arrows[static_cast<std::size_t>(leg)].get();
        ASSERT_TRUE(root.activeInHierarchy());
        ASSERT_GT(root.childCount(), 0u);
        expectNextStretch(root, 0, "at the start");
        // Along the way, arrow by arrow: the ones passed go, the next ones come, until the bus stands in
        // the stop's bay and the stop takes it (and hides the bay's marker).
        const Object* marker = player_->Parking[static_cast<std::size_t>(leg)].get();
        for (std::size_t i = 0; i < root.childCount(); ++i) {
            standOn(*root.child(i));
            if (!marker->activeSelf()) break;
            expectNextStretch(root, i + 1, "on arrow " + std::to_string(i));
            expectMarkAgrees(root, "on arrow " + std::to_string(i));
        }
    }
}

TEST_P(RouteGuideLevel, TheFollowTheArrowsBannerGoesOnceTheBusIsUnderWay) {
    Object* banner = gameplay_->Pic.get();
    if (GetParam() == 0) {
        EXPECT_FALSE(banner->activeSelf()) << "the skipped intro leaves the banner up";
        return;
    }
    EXPECT_TRUE(banner->activeSelf()) << "no banner when the engine starts";
    frames(60 * 3);
    EXPECT_TRUE(banner->activeSelf()) << "the banner went before the player could read it";
    frames(60 * 4);
    EXPECT_FALSE(banner->activeSelf()) << "the banner stays up";
}

INSTANTIATE_TEST_SUITE_P(TenLevels, RouteGuideLevel, testing::Range(0, 10),
                         [](const testing::TestParamInfo<int>& i) {
                             return "Level" + std::to_string(i.param);
                         });

}  // namespace
}  // namespace kb::game
