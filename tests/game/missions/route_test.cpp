// The guidance maths: where a bus is along a leg's way, where the mark points and how far it says the
// stop is, and where a lost bus is put back.
#include "game/missions/route.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kb::game {
namespace {

// Up a street 100 m, round a corner to the right, 60 m along the next one.
RouteWay corner() {
    return RouteWay({{0, 0}, {0, 100}, {60, 100}});
}

// Up one lane of a street, round the end of the block and back down the other lane, 5 m across: the
// way a leg that loops round a block runs.
RouteWay loop() {
    return RouteWay({{0, 0}, {0, 100}, {5, 100}, {5, 0}});
}

TEST(RouteWay, LocatesAPointByItsDistanceAlongAndOffTheWay) {
    const RouteWay way = corner();
    EXPECT_FLOAT_EQ(way.length(), 160);
    struct Case {
        glm::vec2 p;
        float along, off;
    } cases[] = {
        {{0, 0}, 0, 0},     {{2, 40}, 40, 2},     {{-3, 99}, 99, 3},
        {{30, 97}, 130, 3}, {{70, 100}, 160, 10},  // past the end: the end, and how far from it
    };
    for (const Case& c : cases) {
        const RouteWay::Fix f = way.locate(c.p, 0);
        EXPECT_NEAR(f.along, c.along, 1e-3) << c.p.x << "," << c.p.y;
        EXPECT_NEAR(f.off, c.off, 1e-3) << c.p.x << "," << c.p.y;
    }
}

TEST(RouteWay, KeepsToTheLaneTheBusIsOnWhereTheWayComesBack) {
    const RouteWay way = loop();
    // Drifted 3 m across, nearer the lane that comes back: still on the way out.
    RouteWay::Fix f = way.locate({3, 20}, 18);
    EXPECT_NEAR(f.along, 20, 1e-3);
    // Backing up a little is followed too.
    f = way.locate({0, 15}, 18);
    EXPECT_NEAR(f.along, 15, 1e-3);
    // Once round the end, the way back is where the bus is.
    f = way.locate({5, 80}, 100);
    EXPECT_NEAR(f.along, 125, 1e-3);
}

TEST(RouteGuidance, PointsAlongTheWayAndSaysHowFarTheStopIs) {
    const RouteWay way = corner();
    const GuideSettings s{.lookAhead = 15, .offRoute = 12};
    struct Case {
        const char* what;
        glm::vec2 front, heading;
        float from;
        float angle, distance;
    } cases[] = {
        {"on the way, facing along", {0, 20}, {0, 1}, 20, 0, 140},
        {"facing backwards on the way", {0, 20}, {0, -1}, 20, 180, 140},
        // 15 m on is 10 m round the corner: atan(10 / 5).
        {"before the corner: towards the right", {0, 95}, {0, 1}, 95, 63.43f, 65},
        // Far off to the left of the street, facing along it: the way back is to the right.
        {"lost, off to the left", {-30, 50}, {0, 1}, 50, 90, 30 + 110},
        {"lost, facing away from the way", {-30, 50}, {-1, 0}, 50, 180, 30 + 110},
    };
    for (const Case& c : cases) {
        const Guidance g = guide(way, c.front, c.heading, c.from, s);
        EXPECT_NEAR(std::abs(g.angle) == 180 ? 180 : g.angle, c.angle, 0.5) << c.what;
        EXPECT_NEAR(g.distance, c.distance, 0.5) << c.what;
    }
}

TEST(RouteGuidance, ALostBusIsPointedBackToTheWayAheadNotBehind) {
    // Off the street beside the start of the way out, facing back down it, with the bus far along
    // already: the way back is the lane that comes back (25 m to its left), not the start nearer by.
    const RouteWay way = loop();
    const Guidance g = guide(way, {-20, 10}, {0, -1}, 150, GuideSettings{});
    EXPECT_NEAR(g.distance, g.fix.off + way.length() - g.fix.along, 1e-3);
    EXPECT_NEAR(g.fix.along, 195, 1e-3);
    EXPECT_NEAR(g.angle, -90, 0.5);
}

TEST(RouteWay, PutsABusBackWithItsCentreAndFrontAxleOnTheWay) {
    const RouteWay way = corner();
    WayPose p = poseOnWay(way, 50, 4);
    EXPECT_NEAR(glm::distance(p.centre, glm::vec2(0, 46)), 0, 1e-3);
    EXPECT_NEAR(glm::distance(p.heading, glm::vec2(0, 1)), 0, 1e-3);
    // At the very start the front axle goes a little along, so the bus does not stand before the way.
    p = poseOnWay(way, 0, 4);
    EXPECT_FLOAT_EQ(p.frontAlong, 4);
    EXPECT_NEAR(glm::distance(p.centre, glm::vec2(0, 0)), 0, 1e-3);
    // Past the end it stands at the end, facing along the last street.
    p = poseOnWay(way, 500, 4);
    EXPECT_NEAR(glm::distance(p.centre, glm::vec2(56, 100)), 0, 1e-3);
    EXPECT_NEAR(glm::distance(p.heading, glm::vec2(1, 0)), 0, 1e-3);
}

}  // namespace
}  // namespace kb::game
