/*
 * Runs timed jobs in step with the frames, on a worker thread or, where the platform is
 * single-threaded, inside the frame itself. Each beginFrame passes the clock to advanceTo, which
 * returns once runDue has run what was due by then. mutex_ guards the job map and the flags, and
 * is released while a job runs so that the job can schedule more.
 */
#include "engine/core/threaded_system.hpp"

#include "engine/platform/web.hpp"
#include "engine/time/clock.hpp"

namespace kb {

TimedWorker::TimedWorker() : inFrame_(web::singleThreaded()) {
    if (!inFrame_) thread_ = std::thread([this] { run(); });
}

TimedWorker::~TimedWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    auto dropped = std::move(jobs_);  // the single-threaded worker's, as the thread drops its own
    jobs_.clear();
    dropped.clear();
}

void TimedWorker::schedule(std::int64_t dueMicros, std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.emplace(dueMicros, std::move(job));  // after the jobs already due then
}

void TimedWorker::advanceTo(std::int64_t nowMicros) {
    std::unique_lock lock(mutex_);
    if (jobs_.empty() || jobs_.begin()->first > nowMicros) return;  // nothing due: no hand-over
    target_ = nowMicros;
    if (inFrame_) {
        runDue(lock);
        return;
    }
    asked_ = true;
    wake_.notify_all();
    done_.wait(lock, [this] { return !asked_ || stop_; });
}

// The first entry is read afresh after each job. With target_ at 600, a job due at 500 that
// schedules one for 550 has it run in this pass, while one for 700 stays queued.
void TimedWorker::runDue(std::unique_lock<std::mutex>& lock) {
    while (!jobs_.empty() && jobs_.begin()->first <= target_) {
        auto job = std::move(jobs_.begin()->second);
        jobs_.erase(jobs_.begin());
        lock.unlock();
        job();
        job = nullptr;  // its captures go here, on the thread, before the frame goes on
        lock.lock();
    }
}

std::size_t TimedWorker::pending() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

void TimedWorker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return asked_ || stop_; });
        if (stop_) break;
        runDue(lock);
        asked_ = false;
        done_.notify_all();
    }
    auto dropped = std::move(jobs_);
    jobs_.clear();
    asked_ = false;
    done_.notify_all();
    // The dropped jobs are destroyed unlocked, so a capture whose destructor takes mutex_ cannot
    // deadlock.
    lock.unlock();
    dropped.clear();
}

ThreadedSystem::ThreadedSystem(World& world) : world_(world), queue_(world.mainQueue()) {}

void ThreadedSystem::beginFrame() {
    worker_.advanceTo(nowMicros());
}

void ThreadedSystem::onThread(double seconds, std::function<void()> job) {
    worker_.schedule(nowMicros() + GameClock::toMicros(seconds), std::move(job));
}

void ThreadedSystem::raise(double seconds, std::function<void()> fn) {
    onThread(seconds, [q = queue_, fn = std::move(fn)]() mutable { q->post(std::move(fn)); });
}

}  // namespace kb
