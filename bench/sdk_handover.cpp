// What the SDK stand-ins cost a frame: a frame with the ad network, consent and analytics threads idle,
// and a frame in which the ad network's thread answers a load (the hand-over to it and back), at the
// fixed 0.1 s step.
#include <benchmark/benchmark.h>

#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "packages/adnet/adnet.hpp"
#include "packages/analytics/analytics.hpp"
#include "packages/consent/consent.hpp"

namespace {

using namespace kb;

void quietWorld(World& w) {
    Log::setEcho(false);
    w.clock().setFixedFrameStep(0.1);
    adnet::setSettings({.latency = 0});
    // The three services' systems, made by their first calls.
    adnet::stats();
    consent::status();
    analytics::checkAndFixDependencies();
    w.frame(0);
}

void BM_FrameWithIdleSdks(benchmark::State& state) {
    World w;
    quietWorld(w);
    for (auto _ : state) w.frame(0);
}
BENCHMARK(BM_FrameWithIdleSdks);

void BM_FrameAnsweringALoad(benchmark::State& state) {
    World w;
    quietWorld(w);
    int answers = 0;
    for (auto _ : state) {
        adnet::InterstitialAd::load("u", {}, [&](std::shared_ptr<adnet::InterstitialAd> ad, auto) {
            ++answers;
            ad->destroy();
        });
        w.frame(0);
        Log::clear();
    }
    if (answers != static_cast<int>(state.iterations())) state.SkipWithError("a load went unanswered");
}
BENCHMARK(BM_FrameAnsweringALoad);

}  // namespace

BENCHMARK_MAIN();
