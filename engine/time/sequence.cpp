#include "engine/time/sequence.hpp"

#include <algorithm>

#include "engine/platform/log.hpp"

namespace kb {

struct Scheduler::Task {
    OwnerId owner;
    Sequence::Handle root;
    co::coroutine_handle<> leaf;  // the innermost suspended sequence
    std::int64_t wakeAt = 0;
    std::uint64_t wakeFrame = 0;
    bool dead = false;
    bool failed = false;
    std::vector<std::function<bool()>> guards;  // each must hold for the sequence to go on
    bool guardsHold() const {
        return std::all_of(guards.begin(), guards.end(), [](const auto& g) { return g(); });
    }
    ~Task() {
        if (root) root.destroy();
    }
};

namespace {
thread_local Scheduler* g_running = nullptr;
}

Scheduler* Scheduler::running() {
    return g_running;
}

Sequence& Sequence::operator=(Sequence&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Sequence::~Sequence() {
    if (h_) h_.destroy();
}

void Sequence::promise_type::FinalAwaiter::await_suspend(co::coroutine_handle<promise_type> h) noexcept {
    Scheduler* s = g_running;
    const bool failed = s && !s->stack_.empty() && s->stack_.back()->failed;
    promise_type& p = h.promise();
    if (!p.continuation || failed) return;
    if (p.startingInline) {
        p.finishedInline = true;
        return;
    }
    // The awaiting sequence may end this one's frame (its co_await is over): touch nothing after.
    p.continuation.resume();
}

void Sequence::promise_type::unhandled_exception() {
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    Log::error("timed sequence stopped by an error: " + what);
    if (Scheduler* s = g_running; s && !s->stack_.empty()) {
        s->stack_.back()->failed = true;
        s->stack_.back()->dead = true;
    }
}

void WaitAwaiter::await_suspend(co::coroutine_handle<> h) const {
    Scheduler* s = g_running;
    if (!s || s->stack_.empty()) return;  // resumed outside the scheduler: stays suspended
    Scheduler::Task& t = *s->stack_.back();
    t.leaf = h;
    t.wakeAt = s->clock_.nowMicros() + micros;
    t.wakeFrame = s->clock_.frame();
}

bool GuardAwaiter::await_suspend(co::coroutine_handle<>) {
    Scheduler* s = g_running;
    if (!s || s->stack_.empty()) return false;  // resumed outside the scheduler: nothing to watch with
    Scheduler::Task& t = *s->stack_.back();
    if (!alive()) return true;  // stays suspended with no wait: the task ends when this step returns
    t.guards.push_back(std::move(alive));
    return false;
}

Scheduler::Scheduler(const GameClock& clock) : clock_(clock) {}

Scheduler::~Scheduler() {
    // Frames may hold handles only, so destroying them needs nothing else alive.
    tasks_.clear();
}

void Scheduler::resume(Task& t) {
    Scheduler* prev = g_running;
    g_running = this;
    stack_.push_back(&t);
    ++depth_;
    co::coroutine_handle<> h = t.leaf;
    t.leaf = {};
    h.resume();
    --depth_;
    stack_.pop_back();
    g_running = prev;
    if (t.root.done() || !t.leaf) t.dead = true;
    if (depth_ == 0) sweep();
}

void Scheduler::start(OwnerId owner, Sequence seq) {
    if (!seq.valid()) return;
    auto task = std::make_unique<Task>();
    task->owner = owner;
    task->root = seq.release();
    task->leaf = task->root;
    Task& t = *task;
    tasks_.push_back(std::move(task));
    resume(t);
}

void Scheduler::stopOwner(OwnerId owner) {
    for (auto& t : tasks_)
        if (t->owner == owner) t->dead = true;
    if (depth_ == 0) sweep();
}

void Scheduler::stopAll() {
    for (auto& t : tasks_) t->dead = true;
    for (auto& c : calls_) c.cancelled = true;
    if (depth_ == 0) sweep();
}

void Scheduler::sweep() {
    // Destroying a frame may run destructors that touch the scheduler, so take the dead tasks out first.
    std::vector<std::unique_ptr<Task>> dead;
    auto it = std::stable_partition(tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->dead; });
    std::move(it, tasks_.end(), std::back_inserter(dead));
    tasks_.erase(it, tasks_.end());
    ++depth_;
    dead.clear();
    --depth_;
    std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
}

void Scheduler::invoke(OwnerId owner, std::string name, double seconds, std::function<void()> call) {
    calls_.push_back(Call{owner, std::move(name), clock_.nowMicros() + GameClock::toMicros(seconds),
                          clock_.frame(), std::move(call)});
}

void Scheduler::cancelInvoke(OwnerId owner, const std::string& name) {
    for (auto& c : calls_)
        if (c.owner == owner && c.name == name) c.cancelled = true;
}

void Scheduler::cancelOwnerInvokes(OwnerId owner) {
    for (auto& c : calls_)
        if (c.owner == owner) c.cancelled = true;
}

bool Scheduler::isInvoking(OwnerId owner, const std::string& name) const {
    return std::any_of(calls_.begin(), calls_.end(),
                       [&](const Call& c) { return !c.cancelled && c.owner == owner && c.name == name; });
}

void Scheduler::runDue() {
    ++depth_;
    // Delayed calls first; a call may add or cancel others, so index rather than iterate.
    for (std::size_t i = 0; i < calls_.size(); ++i) {
        if (calls_[i].cancelled || !due(calls_[i].at, calls_[i].frame)) continue;
        calls_[i].cancelled = true;
        auto fn = std::move(calls_[i].call);
        fn();
    }
    // Sequences in the order they were started; ones started during this pass are not due yet.
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        Task& t = *tasks_[i];
        if (t.dead || !t.leaf || !due(t.wakeAt, t.wakeFrame)) continue;
        if (!t.guardsHold()) {
            t.dead = true;  // what it watched is gone: it ends at this wait
            continue;
        }
        resume(t);
    }
    --depth_;
    if (depth_ == 0) sweep();
}

std::size_t Scheduler::liveSequences() const {
    return static_cast<std::size_t>(
        std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->dead; }));
}

std::size_t Scheduler::sequencesOf(OwnerId owner) const {
    return static_cast<std::size_t>(std::count_if(
        tasks_.begin(), tasks_.end(), [owner](const auto& t) { return !t->dead && t->owner == owner; }));
}

}  // namespace kb
