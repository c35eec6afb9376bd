// The path follower: walks its points at its speed in scaled time, faces its way and stops at the end.
#include "packages/paths/path_follower.hpp"
#include "engine/core/field_json.hpp"

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "tests/support/engine_guards.hpp"

namespace kb {
namespace {

// A walker at the origin with two points ahead: 3 m along x, then 4 m along z. At speed 2 the 7 m
// take 3.5 s, or 210 frames.
struct Walk {
    test::QuietLog quietLog;
    World w;
    Object* walker;
    PathFollower* f;
    Walk() {
        registerPathTypes();
        w.clock().setFixedFrameStep(1.0 / 60);
        walker = w.createObject("Walker");
        Object* path = w.createObject("Path");
        for (glm::vec3 p : {glm::vec3(3, 0, 0), glm::vec3(3, 0, 4)}) {
            Object* point = w.createObject("Point", path);
            point->setPosition(p);
        }
        f = w.addComponent<PathFollower>(walker);
        // Disabled until a test enables it, so no frame moves the walker before its points and
        // speed are set.
        f->setEnabled(false);
        for (Object* point : path->children()) f->points.emplace_back(point);
        f->speed = 2;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) w.frame(0);
    }
};

// A frame's step is 2/60, about 0.033 m, so this tolerance absorbs rounding but not a walk that is
// one frame off.
void expectNear(glm::vec3 a, glm::vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

TEST(PathFollower, WalksOnlyOnceEnabledFacingItsWayAndStopsAtTheLastPoint) {
    Walk walk;
    walk.frames(60);
    expectNear(walk.walker->position(), {0, 0, 0});

    walk.f->setEnabled(true);
    walk.frames(30);  // 1 m along the first leg
    expectNear(walk.walker->position(), {1, 0, 0});
    expectNear(walk.walker->forward(), {1, 0, 0});
    walk.frames(120);  // 2 m more to the first point, then 2 m along the second leg
    expectNear(walk.walker->position(), {3, 0, 2});
    expectNear(walk.walker->forward(), {0, 0, 1});
    EXPECT_EQ(walk.f->index(), 1u);
    EXPECT_FALSE(walk.f->done());

    // The remaining 2 m take 60 frames; two more leave room for rounding.
    walk.frames(62);
    expectNear(walk.walker->position(), {3, 0, 4});
    EXPECT_TRUE(walk.f->done());
    walk.frames(60);
    expectNear(walk.walker->position(), {3, 0, 4});
    // The index ends at 2, one past the last point.
    EXPECT_EQ(walk.f->state(), (nlohmann::json{{"index", 2}, {"done", true}, {"speed", 2.0}}));
}

TEST(PathFollower, GoesByScaledTime) {
    Walk walk;
    walk.f->setEnabled(true);
    walk.w.clock().setTimeScale(0);
    walk.frames(60);
    expectNear(walk.walker->position(), {0, 0, 0});
    walk.w.clock().setTimeScale(0.5);
    // 60 frames at half scale are 0.5 s of scaled time, which gives 1 m.
    walk.frames(60);
    expectNear(walk.walker->position(), {1, 0, 0});
}

// Without the first point the way is the straight 5 m from the origin to (3, 0, 4), 150 frames.
// The 200 run here would be too few for the full 7 m.
TEST(PathFollower, APointRemovedFromTheSceneIsReportedAndSkipped) {
    Walk walk;
    std::size_t cursor = Log::total();
    walk.w.destroy(walk.f->points[0].get());
    walk.frames(1);
    walk.f->setEnabled(true);
    walk.frames(200);
    expectNear(walk.walker->position(), {3, 0, 4});
    EXPECT_TRUE(walk.f->done());
    auto lines = Log::takeSince(cursor);
    // One line after 200 frames means the missing point is reported once, not on each frame.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_NE(lines[0].text.find("point 0"), std::string::npos) << lines[0].text;
}

}  // namespace
}  // namespace kb
