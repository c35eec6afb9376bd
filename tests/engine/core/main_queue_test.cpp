// Work handed to the main thread: it waits for the frame, runs in order after the platform events,
// and a queue whose world has gone drops it instead of running it into a dead world.
#include "engine/core/main_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/threaded_system.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/web.hpp"
#include "tests/support/engine_guards.hpp"

namespace kb {
namespace {

TEST(MainThreadQueue, KeepsEachThreadsOrderAndLeavesLatePostsForTheNextRun) {
    MainThreadQueue q;
    constexpr int kThreads = 4, kEach = 500;
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) q.post([&seen, t, i] { seen[t].push_back(i); });
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(q.runPending(), std::size_t(kThreads * kEach));
    for (const auto& s : seen) {
        ASSERT_EQ(s.size(), std::size_t(kEach));
        for (int i = 0; i < kEach; ++i) EXPECT_EQ(s[i], i);
    }

    int later = 0;
    q.post([&] { q.post([&] { ++later; }); });
    EXPECT_EQ(q.runPending(), 1u);
    EXPECT_EQ(later, 0) << "work posted while the queue runs waits for the next run";
    EXPECT_EQ(q.runPending(), 1u);
    EXPECT_EQ(later, 1);

    q.post([&] { ++later; });
    q.close();
    EXPECT_FALSE(q.post([&] { ++later; }));
    EXPECT_EQ(q.runPending(), 0u);
    EXPECT_EQ(later, 1) << "a closed queue drops what waited and what comes";
}

// Records the steps of a frame, to see where posted work lands.
struct Steps : System {
    explicit Steps(World&) {}
    SystemPhase phase() const override { return SystemPhase::Input; }
    void beginFrame() override { log.push_back("platform events"); }
    void lateFrame() override { log.push_back("late frame"); }
    std::vector<std::string> log;
};
class StepProbe : public Behaviour {
public:
    void start() override { steps->log.push_back("start"); }
    void update() override { steps->log.push_back("update"); }
    Steps* steps = nullptr;
};

TEST(MainThreadQueue, PostedWorkRunsBetweenFramesAfterPlatformEventsOnTheMainThread) {
    test::QuietLog quiet;
    World w;
    auto& steps = w.system<Steps>();
    w.addComponent<StepProbe>(w.createObject("Probe"))->steps = &steps;
    std::thread::id ranOn;
    std::thread([&] {
        w.post([&] {
            steps.log.push_back("posted");
            ranOn = std::this_thread::get_id();
        });
    }).join();
    EXPECT_TRUE(steps.log.empty()) << "nothing runs outside a frame";
    w.frame(1.0 / 60);
    EXPECT_EQ(steps.log,
              (std::vector<std::string>{"platform events", "posted", "start", "update", "late frame"}));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(MainThreadQueue, AThreadThatOutlivesItsWorldPostsIntoNothing) {
    std::shared_ptr<MainThreadQueue> q;
    {
        World w;
        q = w.mainQueue();
    }
    bool ran = false;
    EXPECT_FALSE(q->post([&] { ran = true; }));
    EXPECT_FALSE(ran);
}

// A system working on its own thread, as the SDK stand-ins do.
struct Courier : ThreadedSystem {
    using ThreadedSystem::ThreadedSystem;
};

// Both ways the services run: on a thread of their own (the desktop), and in the frame (the browser,
// which has no threads): the same work is delivered in the same frames, in the same order.
class ThreadedSystemModes : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { web::setSingleThreaded(GetParam()); }
    void TearDown() override { web::setSingleThreaded(false); }
};

TEST_P(ThreadedSystemModes, RaisesByTheUnscaledClockAndDeliversInThatFrame) {
    test::QuietLog quiet;
    World w;
    w.clock().setFixedFrameStep(0.1);
    w.clock().setTimeScale(0);  // a paused game still hears its SDKs
    auto& courier = w.system<Courier>();
    std::vector<std::pair<std::string, std::uint64_t>> got;
    std::atomic<bool> offMain{false};
    const auto mainId = std::this_thread::get_id();
    courier.raise(0.25, [&] { got.push_back({"b", w.clock().frame()}); });
    courier.raise(0.25, [&] { got.push_back({"c", w.clock().frame()}); });
    courier.raise(0.05, [&] { got.push_back({"a", w.clock().frame()}); });
    courier.onThread(0, [&] { offMain = std::this_thread::get_id() != mainId; });
    for (int i = 0; i < 4; ++i) w.frame(0);
    // Frame 1 is at 0.1 s, frame 3 at 0.3 s: each is delivered in the first frame at its time, and
    // two of one time in the order given.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::uint64_t>>{{"a", 1}, {"b", 3}, {"c", 3}}));
    EXPECT_EQ(offMain, !GetParam());
}
INSTANTIATE_TEST_SUITE_P(ThreadedSystem, ThreadedSystemModes, testing::Bool(),
                         [](const auto& info) { return info.param ? "InTheFrame" : "OnItsThread"; });

}  // namespace
}  // namespace kb
