// Frame cost of the runtime without drawing: 5,000 objects, 500 live timed sequences and 100 trigger
// volumes that objects cross, at the fixed 1/60 s step; each frame phase's share is printed too. Then
// the same with 1,000 static colliders far out of the way, which must cost under 10 % more (the
// benchmark fails otherwise), and a crowd of walkers whose animators swing their arms and legs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/anim/animator.hpp"
#include "engine/core/frame_times.hpp"
#include "engine/core/meta.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/platform/log.hpp"

namespace {

using namespace kb;

class Spinner : public Behaviour {
public:
    void update() override { object()->rotate({0, 1, 0}); }
};

class Looper : public Behaviour {
public:
    int steps = 0;
    Sequence loop(double period) {
        for (;;) {
            co_await wait(period);
            ++steps;
        }
    }
};

class Sweeper : public Behaviour {
public:
    float t = 0;
    void update() override {
        t += static_cast<float>(world()->clock().deltaTime());
        object()->setPosition({std::sin(t) * 3.0f, 0, object()->position().z});
    }
};

// The runtime's frame scene, with `statics` static boxes 2 km away.
void buildRuntime(World& w, int statics) {
    w.clock().setFixedFrameStep(1.0 / 60);
    // 5,000 objects in 50 groups of 100; one in ten turns every frame.
    for (int g = 0; g < 50; ++g) {
        Object* group = w.createObject("group" + std::to_string(g));
        for (int i = 0; i < 99; ++i) {
            Object* o = w.createObject("o" + std::to_string(i), group);
            o->setLocalPosition({static_cast<float>(i), 0, static_cast<float>(g) * 10});
            if (i % 10 == 0) w.addComponent<Spinner>(o);
        }
    }
    // 500 sequences waiting different times.
    Object* host = w.createObject("sequences");
    auto* looper = w.addComponent<Looper>(host);
    for (int i = 0; i < 500; ++i) looper->startSequence(looper->loop(0.05 + 0.01 * (i % 40)));
    // 100 trigger volumes, each with a kinematic box sweeping through it.
    for (int i = 0; i < 100; ++i) {
        Object* zone = w.createObject("zone" + std::to_string(i));
        zone->setPosition({0, 0, 1000.0f + static_cast<float>(i) * 10});
        auto* box = w.addComponent<BoxCollider>(zone);
        box->setSize({2, 2, 2});
        box->setTrigger(true);
        Object* mover = w.createObject("mover" + std::to_string(i));
        mover->setPosition({0, 0, 1000.0f + static_cast<float>(i) * 10});
        auto* body = w.addComponent<RigidBody>(mover);
        body->setKind(BodyKind::Kinematic);
        w.addComponent<BoxCollider>(mover)->setSize({1, 1, 1});
        w.addComponent<Sweeper>(mover);
    }
    Object* far = w.createObject("far");
    far->setPosition({2000, 0, 2000});
    for (int i = 0; i < statics; ++i) {
        Object* o = w.createObject("static" + std::to_string(i), far);
        o->setLocalPosition({static_cast<float>(i % 40) * 5, 0, static_cast<float>(i / 40) * 5});
        w.addComponent<BoxCollider>(o)->setSize({2, 3, 2});
    }
    for (int i = 0; i < 10; ++i) w.frame(0);
}

void BM_RuntimeFrame(benchmark::State& state) {
    Log::setEcho(false);
    registerPhysicsTypes();
    World w;
    buildRuntime(w, 0);
    for (auto _ : state) w.frame(0);
    state.counters["objects"] = static_cast<double>(w.objectCount());
    state.counters["sequences"] = static_cast<double>(w.scheduler().liveSequences());
    // Each phase's mean over the last frames, in microseconds.
    for (const FrameTimes::Phase& p : w.frameTimes().summary())
        state.counters[p.name + "_us"] = p.meanMs * 1000;
}
BENCHMARK(BM_RuntimeFrame)->Unit(benchmark::kMicrosecond);

double secondsPerFrame(World& w, int frames) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) w.frame(0);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

// The same frame with 1,000 static colliders out of view, in turns with the plain one so both see the
// same machine; "ratio" is the frame with them over the frame without.
void BM_StaticCollidersCostNothing(benchmark::State& state) {
    Log::setEcho(false);
    registerPhysicsTypes();
    double plain = 0, crowded = 0;
    for (auto _ : state) {
        World a;
        buildRuntime(a, 0);
        World b;
        buildRuntime(b, 1000);
        for (int round = 0; round < 5; ++round) {
            plain += secondsPerFrame(a, 60);
            crowded += secondsPerFrame(b, 60);
        }
    }
    const double ratio = crowded / plain;
    state.counters["plain_us"] = plain / 5 / static_cast<double>(state.iterations()) * 1e6;
    state.counters["with_1000_us"] = crowded / 5 / static_cast<double>(state.iterations()) * 1e6;
    state.counters["ratio"] = ratio;
    if (ratio >= 1.10) {
        static std::string why;  // the benchmark library keeps the pointer
        why = "1,000 static colliders out of view cost 10 % or more of a frame: " + std::to_string(ratio) +
              " times";
        state.SkipWithError(why.c_str());
    }
}
BENCHMARK(BM_StaticCollidersCostNothing)->Iterations(3)->Unit(benchmark::kMillisecond);

// A walker: a body whose legs and arms swing on a loop while its "walk" flag is on.
void addWalker(World& w, int i) {
    Object* o = w.createObject("walker" + std::to_string(i));
    o->setPosition({static_cast<float>(i % 20), 0, static_cast<float>(i / 20)});
    std::vector<AnimMotion> motions;
    for (const char* part : {"LegL", "LegR", "ArmL", "ArmR"}) {
        Object* p = w.createObject(part, o);
        AnimMotion m;
        m.flag = "walk";
        m.target = ObjectRef(p);
        m.hasRotation = true;
        m.rotation = {30, 0, 0};
        m.seconds = 0.2f;
        m.cycle = 1;
        m.phase = part[3] == 'L' ? 0 : 0.5f;
        motions.push_back(m);
        AnimMotion sit = m;
        sit.flag = "sit";
        sit.cycle = 0;
        motions.push_back(sit);
    }
    auto* a = w.addComponent<Animator>(o);
    a->setMotions(std::move(motions));
    a->setBool("walk", true);
}

// The runtime's frame with `walkers` animated walkers (350 is a busy street's crowd).
void BM_Crowd(benchmark::State& state) {
    Log::setEcho(false);
    registerPhysicsTypes();
    registerAnimTypes();
    World w;
    buildRuntime(w, 0);
    for (int i = 0; i < state.range(0); ++i) addWalker(w, i);
    for (int i = 0; i < 10; ++i) w.frame(0);
    for (auto _ : state) w.frame(0);
}
BENCHMARK(BM_Crowd)->ArgName("walkers")->Arg(0)->Arg(350)->Unit(benchmark::kMicrosecond);

// 600 frames of the runtime's scene with 0 or 1,000 far static colliders, for an instruction count
// that repeats (valgrind --tool=callgrind --benchmark_filter=StaticsCounted/1000/).
void BM_StaticsCounted(benchmark::State& state) {
    Log::setEcho(false);
    registerPhysicsTypes();
    World w;
    buildRuntime(w, static_cast<int>(state.range(0)));
    for (auto _ : state) secondsPerFrame(w, 600);
}
BENCHMARK(BM_StaticsCounted)
    ->ArgName("statics")
    ->Arg(0)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
