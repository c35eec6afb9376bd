#include "engine/time/clock.hpp"

#include <cmath>

namespace kb {

void GameClock::beginFrame(double realSeconds) {
    ++frame_;
    frameSeconds_ = fixedFrameStep_ > 0 ? fixedFrameStep_ : (realSeconds > 0 ? realSeconds : 0);
    // Exact game time is kept apart from its whole microseconds, so rounding never accumulates.
    carry_ += frameSeconds_ * timeScale_ * 1e6;
    now_ = static_cast<std::int64_t>(std::llround(carry_));
}

std::int64_t GameClock::toMicros(double seconds) {
    if (!(seconds > 0)) return 0;
    return static_cast<std::int64_t>(std::llround(seconds * 1e6));
}

}  // namespace kb
