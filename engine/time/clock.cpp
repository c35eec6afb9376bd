#include "engine/time/clock.hpp"

#include <cmath>

namespace kb {

void GameClock::beginFrame(double realSeconds) {
    ++frame_;
    frameSeconds_ = fixedFrameStep_ > 0 ? fixedFrameStep_ : (realSeconds > 0 ? realSeconds : 0);
    // Exact game time is kept apart from its whole microseconds, so rounding never accumulates.
    carry_ += frameSeconds_ * timeScale_ * 1e6;
    now_ = static_cast<std::int64_t>(std::llround(carry_));
    realCarry_ += frameSeconds_ * 1e6;
    realNow_ = static_cast<std::int64_t>(std::llround(realCarry_));
}

std::int64_t GameClock::toMicros(double seconds) {
    if (!(seconds > 0)) return 0;
    // A wait of over 100,000 years never ends anyway; capping it leaves room to add it to the time.
    constexpr double most = 4e18;
    const double micros = seconds * 1e6;
    return micros < most ? static_cast<std::int64_t>(std::llround(micros)) : static_cast<std::int64_t>(most);
}

}  // namespace kb
