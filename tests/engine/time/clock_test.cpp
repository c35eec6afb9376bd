// Waits are kept in whole microseconds: a wait too long to count (a level designer's 1e300 s) is
// capped, never wrapped to a wait in the past.
#include "engine/time/clock.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kb {
namespace {

TEST(GameClock, SecondsBecomeMicrosecondsWithinRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double seconds;
        std::int64_t micros;
    } cases[] = {
        {0, 0},
        {-1, 0},
        {std::nan(""), 0},
        {1.5, 1500000},
        {1e-7, 0},
        {1e12, 1000000000000000000},
        {1e13, 4000000000000000000},
        {1e300, 4000000000000000000},
        {inf, 4000000000000000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(GameClock::toMicros(c.seconds), c.micros);
    }
}

}  // namespace
}  // namespace kb
