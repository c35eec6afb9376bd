#pragma once
// A system with a thread of its own, kept in step with the frames: the SDK stand-ins work on it.
// Work scheduled for a time runs on that thread once the world's unscaled clock has reached it; the
// clock is handed over at the start of each frame, before the main-thread queue runs, and the frame
// waits until the thread has run all that was due. So what the thread hands to the main thread
// arrives in that same frame, after the platform events: as prompt as a real SDK's thread, and as
// reproducible as the frames.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/core/world.hpp"

namespace kb {

// The thread: jobs by due time (microseconds), those of one time in the order they were given. Where
// the platform runs single-threaded (web::singleThreaded() when it is made) there is no thread: the
// frame runs the due jobs itself, in the same order, at the same point.
class TimedWorker {
public:
    TimedWorker();
    ~TimedWorker();  // drops what has not run and joins
    TimedWorker(const TimedWorker&) = delete;
    TimedWorker& operator=(const TimedWorker&) = delete;

    // From any thread, jobs included.
    void schedule(std::int64_t dueMicros, std::function<void()> job);
    // Runs on the thread every job due by `nowMicros`, jobs they schedule for then included, and
    // returns when it has.
    void advanceTo(std::int64_t nowMicros);
    std::size_t pending() const;

private:
    void run();
    void runDue(std::unique_lock<std::mutex>& lock);  // every job due by target_
    const bool inFrame_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::multimap<std::int64_t, std::function<void()>> jobs_;
    std::int64_t target_ = 0;
    bool asked_ = false;
    bool stop_ = false;
    std::thread thread_;
};

class ThreadedSystem : public System {
public:
    explicit ThreadedSystem(World& world);
    SystemPhase phase() const override { return SystemPhase::Services; }
    void beginFrame() override;

    // The world's unscaled clock, in microseconds and seconds.
    std::int64_t nowMicros() const { return world_.clock().realMicros(); }
    double now() const { return static_cast<double>(nowMicros()) / 1e6; }
    // `job` runs on the system's thread `seconds` from now (at the next frame for 0).
    void onThread(double seconds, std::function<void()> job);
    // `fn` is raised on the system's thread `seconds` from now and delivered on the main thread.
    void raise(double seconds, std::function<void()> fn);
    // For work on the thread that hands something over: the world's queue.
    const std::shared_ptr<MainThreadQueue>& queue() const { return queue_; }

protected:
    World& world_;

private:
    std::shared_ptr<MainThreadQueue> queue_;
    TimedWorker worker_;  // last, so it stops first
};

}  // namespace kb
