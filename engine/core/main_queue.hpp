#pragma once
// Work handed to the main thread by other threads (SDK completions and events). Any thread may post;
// the world runs what is waiting between frames, after the platform events and before the start
// hooks, so a completion never lands in the middle of a script step. Work posted while the queue is
// being run waits for the next frame. Once the queue is closed (its world is going away) later posts
// are dropped, so a thread that outlives the world posts into nothing instead of a dead world.
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace kb {

class MainThreadQueue {
public:
    // From any thread. False when the queue is closed and the work was dropped.
    bool post(std::function<void()> fn);
    // On the main thread: runs the work posted before this call, oldest first; returns how many ran.
    std::size_t runPending();
    std::size_t pending() const;
    // Drops what waits and refuses later posts.
    void close();
    bool closed() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> work_;
    bool closed_ = false;
};

}  // namespace kb
