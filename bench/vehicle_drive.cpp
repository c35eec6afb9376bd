// Frame cost of the bus driving: the raycast vehicle's four wheel rays, its controls, the wheel
// objects it turns and the chase camera's wall test, on a street grid of static boxes, at the fixed
// 1/60 s step.
#include <benchmark/benchmark.h>

#include "engine/core/world.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/log.hpp"
#include "packages/vehicle/vehicle_controller.hpp"
#include "packages/vehicle/vehicle_input.hpp"

namespace {

using namespace kb;

void BM_BusDrivingFrame(benchmark::State& state) {
    Log::setEcho(false);
    Input::reset();
    registerPhysicsTypes();
    registerVehicleTypes();
    World w;
    w.clock().setFixedFrameStep(1.0 / 60);
    Object* ground = w.createObject("Ground");
    ground->setPosition({0, -0.5f, 0});
    w.addComponent<BoxCollider>(ground)->setSize({600, 1, 600});
    // 400 blocks of buildings around the streets.
    for (int i = 0; i < 20; ++i) {
        for (int j = 0; j < 20; ++j) {
            Object* b = w.createObject("Block");
            b->setPosition({-285.0f + 30 * i, 5, -285.0f + 30 * j});
            w.addComponent<BoxCollider>(b)->setSize({10, 10, 10});
        }
    }
    Object* bus = w.createObject("Bus");
    bus->setPosition({-270, 0, -270});
    w.addComponent<RigidBody>(bus)->setMass(12000);
    auto* shell = w.addComponent<BoxCollider>(bus);
    shell->setSize({2.5f, 2.8f, 12});
    shell->setCenter({0, 1.8f, 0});
    auto* vc = w.addComponent<VehicleController>(bus);
    for (glm::vec3 p : {glm::vec3(-1.1f, 0.5f, 4.2f), glm::vec3(1.1f, 0.5f, 4.2f),
                        glm::vec3(-1.1f, 0.5f, -4.2f), glm::vec3(1.1f, 0.5f, -4.2f)}) {
        Object* wheel = w.createObject("Wheel", bus);
        wheel->setLocalPosition(p);
        vc->wheels.emplace_back(wheel);
    }
    vc->engineRunning = true;
    vc->topSpeed = 30;
    w.addComponent<VehicleCamera>(w.createObject("Camera"))->target = ObjectRef(bus);
    auto* in = w.addComponent<VehicleInput>(w.createObject("Controls"));
    in->vehicle = Ref<VehicleController>(vc);
    Input::setKey(Key::Up, true);
    Input::setKey(Key::Right, true);  // round and round a block
    for (int i = 0; i < 120; ++i) w.frame(0);
    for (auto _ : state) w.frame(0);
    benchmark::DoNotOptimize(vc->speedKmh());
    Input::reset();
}
BENCHMARK(BM_BusDrivingFrame);

}  // namespace

BENCHMARK_MAIN();
