/*
 * Guards the deque and its closed flag with one mutex, held only while work moves in or out.
 */
#include "engine/core/main_queue.hpp"

namespace kb {

bool MainThreadQueue::post(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    work_.push_back(std::move(fn));
    return true;
}

std::size_t MainThreadQueue::runPending() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(work_);
    }
    // The lock is released by now, so fn may call post() itself without deadlocking.
    for (auto& fn : batch) fn();
    return batch.size();
}

std::size_t MainThreadQueue::pending() const {
    std::lock_guard lock(mutex_);
    return work_.size();
}

void MainThreadQueue::close() {
    // Declared before the lock, so the dropped functions are destroyed after the mutex is
    // released.
    std::deque<std::function<void()>> dropped;
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(work_);
}

bool MainThreadQueue::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

}  // namespace kb
