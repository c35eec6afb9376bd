#pragma once
// Timed sequences: C++20 coroutines that wait in scaled game seconds, owned by the behaviour that starts
// them.
//
// Rules that keep them safe: take parameters by value, never make a capturing lambda a coroutine,
// and hold handles (never raw pointers or references to engine objects) across a co_await.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/coroutine.hpp"
#include "engine/time/clock.hpp"

namespace kb {

class Scheduler;
struct SequenceTask;

class [[nodiscard]] Sequence {
public:
    struct promise_type {
        co::coroutine_handle<> continuation;  // the sequence that awaits this one, if nested
        bool startingInline = false;          // the awaiting sequence is running this one's first step
        bool finishedInline = false;          // ... and this one ended in it: the awaiting one goes on
        Sequence get_return_object() { return Sequence{Handle::from_promise(*this)}; }
        co::suspend_always initial_suspend() noexcept { return {}; }
        // Awaiters return void or bool, never a handle to go on with: that needs tail calls, which not
        // every browser's WebAssembly has. A nested sequence that ends in its first step tells its
        // awaiter so; one that ends later resumes the awaiting one itself.
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(co::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = co::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Sequence& operator=(Sequence&& o) noexcept;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence();

    bool valid() const { return static_cast<bool>(h_); }
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

    // Awaiting a sequence runs it as a nested part of the awaiting one, starting at once.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    bool await_suspend(co::coroutine_handle<> outer) noexcept {
        promise_type& p = h_.promise();
        p.continuation = outer;
        p.startingInline = true;
        h_.resume();
        p.startingInline = false;
        return !p.finishedInline;
    }
    void await_resume() const noexcept {}

private:
    Handle h_;
};

// co_await wait(s): resume on the first frame at which s scaled seconds have passed.
// wait(0) resumes on the next frame, whatever the time scale.
struct WaitAwaiter {
    std::int64_t micros;
    bool await_ready() const noexcept { return false; }
    void await_suspend(co::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
inline WaitAwaiter wait(double seconds) {
    return WaitAwaiter{GameClock::toMicros(seconds)};
}

// co_await endIfGone(alive): from here on the whole timed sequence (the one started, with every
// sequence nested in it) ends at the next wait it would come back from once alive() says false, and
// at once when it already does. Scripts watch the behaviour a sequence works on with `watch` (component.hpp).
struct GuardAwaiter {
    std::function<bool()> alive;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(co::coroutine_handle<> h);
    void await_resume() const noexcept {}
};
inline GuardAwaiter endIfGone(std::function<bool()> alive) {
    return GuardAwaiter{std::move(alive)};
}

using OwnerId = std::uint64_t;

// Runs the timed sequences and delayed calls of one world, in the order they were started.
class Scheduler {
public:
    explicit Scheduler(const GameClock& clock);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Registers the sequence with its owner and runs its first step at once.
    void start(OwnerId owner, Sequence seq);
    // Ends every sequence of the owner. One that is running now finishes its current step, then dies.
    void stopOwner(OwnerId owner);
    void stopAll();

    void invoke(OwnerId owner, std::string name, double seconds, std::function<void()> call);
    void cancelInvoke(OwnerId owner, const std::string& name);
    void cancelOwnerInvokes(OwnerId owner);
    bool isInvoking(OwnerId owner, const std::string& name) const;

    // Frame step: due delayed calls, then due sequences.
    void runDue();

    std::size_t liveSequences() const;
    std::size_t pendingCalls() const { return calls_.size(); }
    std::size_t sequencesOf(OwnerId owner) const;

    // The scheduler of the sequence being resumed now (for wait()).
    static Scheduler* running();

private:
    friend struct WaitAwaiter;
    friend struct GuardAwaiter;
    friend struct Sequence::promise_type::FinalAwaiter;
    friend struct Sequence::promise_type;
    struct Task;
    struct Call {
        OwnerId owner;
        std::string name;
        std::int64_t at;
        std::uint64_t frame;
        std::function<void()> call;
        bool cancelled = false;
    };
    void resume(Task& t);
    void sweep();
    bool due(std::int64_t at, std::uint64_t frame) const {
        // Waits and frame times are each rounded to whole microseconds; a tolerance of a few keeps a
        // wait of n frames' worth from slipping by one frame.
        return clock_.frame() > frame && clock_.nowMicros() + kToleranceMicros >= at;
    }

    static constexpr std::int64_t kToleranceMicros = 2;
    const GameClock& clock_;
    std::vector<std::unique_ptr<Task>> tasks_;
    std::vector<Call> calls_;
    std::vector<Task*> stack_;  // tasks being resumed, innermost last
    int depth_ = 0;
};

}  // namespace kb
