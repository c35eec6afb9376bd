#pragma once
// Game clock: integer microseconds of scaled game time, the frame counter, time scale and fixed frame step.
#include <cstdint>

namespace kb {

class GameClock {
public:
    // Advances one frame. realSeconds is the platform's frame time; a fixed frame step above 0 replaces it.
    void beginFrame(double realSeconds);

    std::int64_t nowMicros() const { return now_; }
    double now() const { return static_cast<double>(now_) / 1e6; }
    // Unscaled time: the frame times added up, whatever the time scale (what SDKs count in).
    std::int64_t realMicros() const { return realNow_; }
    std::uint64_t frame() const { return frame_; }
    // Unscaled and scaled seconds of the current frame.
    double frameSeconds() const { return frameSeconds_; }
    double deltaTime() const { return frameSeconds_ * timeScale_; }

    double timeScale() const { return timeScale_; }
    void setTimeScale(double s) { timeScale_ = s < 0 ? 0 : s; }
    double fixedFrameStep() const { return fixedFrameStep_; }
    void setFixedFrameStep(double s) { fixedFrameStep_ = s < 0 ? 0 : s; }
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int r) { targetFrameRate_ = r; }

    static std::int64_t toMicros(double seconds);

private:
    std::int64_t now_ = 0;
    double carry_ = 0;  // exact game time in microseconds, so 60 frames of 1/60 s make one second
    std::int64_t realNow_ = 0;
    double realCarry_ = 0;
    std::uint64_t frame_ = 0;
    double frameSeconds_ = 0;
    double timeScale_ = 1;
    double fixedFrameStep_ = 0;
    int targetFrameRate_ = -1;
};

}  // namespace kb
