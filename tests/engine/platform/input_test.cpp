// The desktop's stand-in for the phone's tilt: the mouse across the window.
#include "engine/platform/input.hpp"

#include <gtest/gtest.h>

namespace kb {
namespace {

TEST(MouseTilt, LevelInTheMiddleFullyOverAtTheEdges) {
    const struct {
        float x, width, tilt;
    } cases[] = {
        {640, 1280, 0},
        {600, 1280, 0},
        {700, 1280, 0},  // the level band
        {0, 1280, -1},
        {1280, 1280, 1},
        {-50, 1280, -1},
        {2000, 1280, 1},
        {960, 1280, 0.4f / 0.9f},  // halfway to the right edge
        {320, 1280, -0.4f / 0.9f},
        {100, 0, 0},  // no window size yet
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Input::tiltFromMouse(c.x, c.width), c.tilt, 1e-5f) << c.x << " of " << c.width;
}

}  // namespace
}  // namespace kb
