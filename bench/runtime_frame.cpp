// Frame cost of the runtime without drawing: 5,000 objects, 500 live timed sequences and 100 trigger
// volumes that objects cross, at the fixed 1/60 s step.
#include <benchmark/benchmark.h>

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

void BM_RuntimeFrame(benchmark::State& state) {
    Log::setEcho(false);
    registerPhysicsTypes();
    World w;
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
    for (int i = 0; i < 10; ++i) w.frame(0);
    for (auto _ : state) w.frame(0);
    state.counters["objects"] = static_cast<double>(w.objectCount());
    state.counters["sequences"] = static_cast<double>(w.scheduler().liveSequences());
}
BENCHMARK(BM_RuntimeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
