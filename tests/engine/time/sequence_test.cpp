// Timed sequences and delayed calls: when each step runs, and what stops them.
#include "engine/time/sequence.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/meta.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "tests/support/engine_guards.hpp"

namespace kb {
namespace {

// Borrowed, not owned: it points at the trace of the Fixture or test that set it last. mark() goes
// through it and g_w without a null check, so both must be set before a sequence starts.
std::vector<std::string>* g_trace = nullptr;
World* g_w = nullptr;

// The frame number in the text lets one comparison check order and timing together: "s1@60" says
// that the step ran on frame 60, and "@0" that it ran before the first frame.
void mark(const std::string& what) {
    g_trace->push_back(what + "@" + std::to_string(g_w->clock().frame()));
}

class Seq : public Behaviour {
public:
    static void describe(Describer<Seq>& d) { d.operation("Ping", &Seq::Ping); }
    void Ping() { mark("ping"); }

    // Both parameters are taken by value because the coroutine outlives the call that made it;
    // references to the caller's temporaries would dangle after the first wait. N steps give N + 1
    // marks: {1, 0.5} marks name0 at once, name1 after 1 s and name2 half a second later. An empty
    // list marks name0 and ends.
    Sequence waits(std::string name, std::vector<double> steps) {
        mark(name + "0");
        for (std::size_t i = 0; i < steps.size(); ++i) {
            co_await wait(steps[i]);
            mark(name + std::to_string(i + 1));
        }
    }
    Sequence stopsItself() {
        mark("a");
        // Puts the stop into a resumed step, on frame 1, rather than into the first step, which
        // runs inside startSequence().
        co_await wait(0);
        stopAllSequences();
        mark("b");  // the current step still finishes
        co_await wait(0);
        mark("never");
    }
    // With frames of 1/60 s the inner wait of 0.5 s takes 30 frames. The caller goes on in the
    // same frame as the inner part ends, so in1 and outer-after both read 30, and the wait(0)
    // after them gives 31.
    Sequence nested() {
        mark("outer");
        // Named first: g++ 12 rejects a braced temporary inside a co_await expression.
        Sequence inner = waits("in", {0.5});
        // The inner sequence is handed over by move, and its first step runs here, before the
        // caller suspends for longer: in0 has the same frame as outer.
        co_await std::move(inner);
        mark("outer-after");
        co_await wait(0);
        mark("outer-end");
    }
    // Works on another behaviour, watched: steps 1 s apart, then a nested part that watches it too.
    static Sequence watching(Ref<Seq> other) {
        mark("before");
        // From here on a wait ends the sequence once the other behaviour is gone. That is why the
        // calls through other below have no check of their own. If it is gone already, the
        // sequence ends at this line and "watched" is not marked.
        co_await watch(other);
        mark("watched");
        co_await wait(1);
        other->Ping();
        co_await wait(1);
        // Two waits of 1 s have passed by now, so the inner part starts on frame 120 and its ping
        // falls on frame 180.
        Sequence inner = watchingInner(other);
        co_await std::move(inner);
        mark("outer-after");
    }
    static Sequence watchingInner(Ref<Seq> other) {
        co_await watch(other);
        co_await wait(1);
        other->Ping();
        mark("inner-end");
    }
    // The handle is held by value across the wait. 0.1 s is 6 frames of 1/60 s, hence after@6 in
    // the table. The two calls through the handle are the two warnings that the log test counts.
    Sequence touchesDestroyed(ObjectRef victim) {
        co_await wait(0.1);
        victim->setActive(false);  // destroyed by now: a no-op with a warning
        victim->setPosition({1, 2, 3});
        mark("after");
    }
};

// One world with one host object and its behaviour. The constructor stores the addresses of w and
// trace in the globals, so a copy or a moved Fixture would leave them pointing at the old one.
struct Fixture {
    World w;
    std::vector<std::string> trace;
    Object* obj;
    Seq* s;
    Fixture() {
        // A Fixture is made for each case, but the type is registered once per process: the static
        // is initialised only the first time. The comma expression gives it a value to hold.
        static bool registered = (registerType<Seq>("Seq"), true);
        (void)registered;
        g_trace = &trace;
        g_w = &w;
        // With a fixed step the clock does not depend on the time passed to frame(), which is why
        // frames() can pass 0 and still move on by 1/60 s a frame.
        w.clock().setFixedFrameStep(1.0 / 60);
        obj = w.createObject("host");
        s = w.addComponent<Seq>(obj);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) w.frame(0);
    }
};

// run gets the Fixture as a parameter, so the whole table can be built before a world exists.
struct Case {
    const char* name;
    std::function<void(Fixture&)> run;
    std::vector<std::string> expected;
};

TEST(Sequence, RunsItsStepsWhenTheyAreDue) {
    const std::vector<Case> cases = {
        {"first step at once, before any frame",
         [](Fixture& f) { f.s->startSequence(f.s->waits("s", {})); },
         {"s0@0"}},
        {"wait 0 resumes on the next frame",
         [](Fixture& f) {
             f.s->startSequence(f.s->waits("s", {0, 0}));
             f.frames(3);
         },
         {"s0@0", "s1@1", "s2@2"}},
        {"waits count whole frames of 1/60 s",
         [](Fixture& f) {
             // The second wait counts from the frame where the first one ended: 60 frames for 1 s,
             // then 30 more for 0.5 s, which makes 90. The 10 frames left over show that nothing
             // follows.
             f.s->startSequence(f.s->waits("s", {1, 0.5}));
             f.frames(100);
         },
         {"s0@0", "s1@60", "s2@90"}},
        {"time scale 0 stops timed waits, and they go on when it is back",
         [](Fixture& f) {
             // 30 frames count, 100 stand still, and the last 30 of the second count again: 30 +
             // 100 + 30 = 160. A wait that started over would end at 190, beyond the 170 frames
             // run.
             f.s->startSequence(f.s->waits("s", {1}));
             f.frames(30);
             f.w.clock().setTimeScale(0);
             f.frames(100);
             f.w.clock().setTimeScale(1);
             f.frames(40);
         },
         {"s0@0", "s1@160"}},
        {"wait 0 still resumes next frame at time scale 0",
         [](Fixture& f) {
             f.w.clock().setTimeScale(0);
             f.s->startSequence(f.s->waits("s", {0}));
             f.frames(2);
         },
         {"s0@0", "s1@1"}},
        {"half time scale doubles the frames",
         [](Fixture& f) {
             // At half scale a frame adds 1/120 s, so 1 s takes 120 frames.
             f.w.clock().setTimeScale(0.5);
             f.s->startSequence(f.s->waits("s", {1}));
             f.frames(130);
         },
         {"s0@0", "s1@120"}},
        {"a fixed frame step of 0.1 s makes each frame a tenth of a second",
         [](Fixture& f) {
             // Replaces the constructor's 1/60 s before the start: 1 s is then 10 frames, and 2 s
             // more are 20, so the marks come at 10 and 30.
             f.w.clock().setFixedFrameStep(0.1);
             f.s->startSequence(f.s->waits("s", {1, 2}));
             f.frames(40);
         },
         {"s0@0", "s1@10", "s2@30"}},
        {"two runs of one sequence side by side, in the order they were started",
         [](Fixture& f) {
             // Both waits end on frame 60, a's from 0 + 60 and b's from 30 + 30. The tie is what
             // the case is for: a was started first and must resume first.
             f.s->startSequence(f.s->waits("a", {1}));
             f.frames(30);
             f.s->startSequence(f.s->waits("b", {0.5}));
             f.frames(40);
         },
         {"a0@0", "b0@30", "a1@60", "b1@60"}},
        {"stop all from outside",
         [](Fixture& f) {
             f.s->startSequence(f.s->waits("a", {1}));
             f.s->startSequence(f.s->waits("b", {2}));
             // Stops both well before they are due, at 60 and 120; the 200 frames after it would
             // show either one still running.
             f.frames(10);
             f.s->stopAllSequences();
             f.frames(200);
         },
         {"a0@0", "b0@0"}},
        {"stop all from inside finishes the current step, then the sequence dies",
         [](Fixture& f) {
             f.s->startSequence(f.s->stopsItself());
             f.frames(5);
         },
         {"a@0", "b@1"}},
        {"the owner destroyed: its sequences end with it",
         [](Fixture& f) {
             // After one frame the wait of 0 is over and the wait of 1 s is pending. It would end
             // on frame 61, within the 101 frames run, so a missing a2 means that it was dropped.
             f.s->startSequence(f.s->waits("a", {0, 1}));
             f.frames(1);
             f.w.destroy(f.obj);
             f.frames(100);
         },
         {"a0@0", "a1@1"}},
        {"a nested sequence runs at once inside its caller",
         [](Fixture& f) {
             f.s->startSequence(f.s->nested());
             f.frames(40);
         },
         {"outer@0", "in0@0", "in1@30", "outer-after@30", "outer-end@31"}},
        {"a destroyed handle used after a wait does nothing, and the later steps still run",
         [](Fixture& f) {
             Object* victim = f.w.createObject("victim");
             f.s->startSequence(f.s->touchesDestroyed(ObjectRef(victim)));
             f.w.destroy(victim);
             f.frames(10);
         },
         {"after@6"}},
        {"a delayed call runs its operation by name",
         [](Fixture& f) {
             f.s->invoke("Ping", 0.5);
             f.frames(40);
         },
         {"ping@30"}},
        {"a cancelled delayed call never runs",
         [](Fixture& f) {
             f.s->invoke("Ping", 0.5);
             f.frames(10);
             f.s->cancelInvoke("Ping");
             f.frames(40);
         },
         {}},
        {"delayed calls stand still at time scale 0",
         [](Fixture& f) {
             // The call is already scheduled when time stops. 40 frames add nothing, then the full
             // 30 frames for 0.5 s count, so it runs on frame 70.
             f.s->invoke("Ping", 0.5);
             f.w.clock().setTimeScale(0);
             f.frames(40);
             f.w.clock().setTimeScale(1);
             f.frames(30);
         },
         {"ping@70"}},
    };
    test::QuietLog quietLog;
    for (const Case& c : cases) {
        Fixture f;
        c.run(f);
        EXPECT_EQ(f.trace, c.expected) << c.name;
    }
}

TEST(Sequence, LogsOneWarningForEachCallThroughADestroyedHandle) {
    test::QuietLog quietLog;
    Fixture f;
    Object* victim = f.w.createObject("victim");
    f.s->startSequence(f.s->touchesDestroyed(ObjectRef(victim)));
    f.w.destroy(victim);
    // Taken after the set-up, so that only what the ten frames log is counted.
    std::size_t cursor = Log::total();
    f.frames(10);
    auto lines = Log::takeSince(cursor);
    int warnings = 0;
    for (const auto& l : lines)
        if (l.level == LogLevel::Warn && l.text.find("destroyed") != std::string::npos) ++warnings;
    // One for setActive and one for setPosition: a second call through the same dead handle is
    // reported again, not merged with the first.
    EXPECT_EQ(warnings, 2);
}

// A watched behaviour that goes ends the sequence at the wait it is in, nested parts and what awaits
// them included, and no step calls through the dead handle.
TEST(Sequence, AWatchedBehaviourThatGoesEndsTheSequenceAtItsWait) {
    struct Row {
        const char* name;
        int destroyAfter;  // frames before the other behaviour's object is destroyed; -1 never, 0 before
                           // start
        std::vector<std::string> expected;
    };
    // Alive throughout, the other is pinged at 60 and, from the nested part that starts at 120, at
    // 180. Destroying it at 30 hits the first wait and at 150 the nested one.
    const Row rows[] = {
        {"never destroyed",
         -1,
         {"before@0", "watched@0", "ping@60", "ping@180", "inner-end@180", "outer-after@180"}},
        {"already gone", 0, {"before@0"}},
        {"during the first wait", 30, {"before@0", "watched@0"}},
        {"during the nested part", 150, {"before@0", "watched@0", "ping@60"}},
    };
    test::QuietLog quietLog;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Fixture f;
        Object* victim = f.w.createObject("victim");
        const Ref<Seq> other(f.w.addComponent<Seq>(victim));
        if (r.destroyAfter == 0) {
            f.w.destroy(victim);
            // Runs a frame after the destroy so that the handle is dead before the sequence
            // starts. The clock then stands at 1, not 0.
            f.frames(1);
            f.trace.clear();
        }
        // Expected frames are written as if the sequence started at 0; they are shifted by this
        // below, so "before@0" becomes "before@1" in the row that ran a frame first.
        const std::uint64_t start = f.w.clock().frame();
        std::size_t cursor = Log::total();
        f.s->startSequence(Seq::watching(other));
        for (int i = 1; i <= 240; ++i) {
            f.w.frame(0);
            // Destroys between two frames: with 30, frame 30 has run with the object alive and
            // frame 31 is the first without it.
            if (i == r.destroyAfter) f.w.destroy(victim);
        }
        std::vector<std::string> expected;
        for (const std::string& e : r.expected) {
            const auto at = e.find('@');
            expected.push_back(e.substr(0, at + 1) + std::to_string(std::stoull(e.substr(at + 1)) + start));
        }
        EXPECT_EQ(f.trace, expected);
        // The outer sequence waiting for the nested one must go too; the trace alone would not
        // show one that is left suspended for ever.
        EXPECT_EQ(f.w.scheduler().liveSequences(), 0u);
        for (const auto& l : Log::takeSince(cursor)) EXPECT_NE(l.level, LogLevel::Warn) << l.text;
    }
}

TEST(Sequence, SceneUnloadEndsTheScenesSequencesButNotPersistentOnes) {
    test::QuietLog quietLog;
    World w;
    std::vector<std::string> trace;
    g_trace = &trace;
    g_w = &w;
    w.clock().setFixedFrameStep(1.0 / 60);
    w.setSceneList({"A", "B"});
    Seq* inScene = nullptr;
    Seq* kept = nullptr;
    w.setSceneBuilder([&](World& world, int index) {
        world.beginBuild(index);
        Object* o = world.createObject(index == 0 ? "a" : "b");
        Seq* s = world.addComponent<Seq>(o);
        // Scene B's behaviour is not recorded: inScene is used only before the second load.
        if (index == 0) inScene = s;
        world.commitBuild();
        return true;
    });
    // The scene is built inside this call, so inScene is set when it returns; the rest of the test
    // depends on it, hence ASSERT.
    ASSERT_TRUE(w.loadSceneNow(0));
    Object* p = w.createObject("persistent");
    w.markPersistent(p);
    kept = w.addComponent<Seq>(p);
    inScene->startSequence(inScene->waits("scene", {1}));
    kept->startSequence(kept->waits("kept", {1}));
    w.frame(0);
    // Asked for on frame 1, while both waits are pending. The 70 frames that follow reach frame
    // 71, past frame 60, where scene1 would appear if the load had not ended that sequence.
    w.loadScene(1);
    for (int i = 0; i < 70; ++i) w.frame(0);
    EXPECT_EQ(trace, (std::vector<std::string>{"scene0@0", "kept0@0", "kept1@60"}));
    EXPECT_EQ(w.activeSceneName(), "B");
    EXPECT_EQ(w.find("a"), nullptr);
    EXPECT_NE(w.find("persistent"), nullptr);
}

}  // namespace
}  // namespace kb
