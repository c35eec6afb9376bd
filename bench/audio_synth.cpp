// Making the game's sounds at start: each one, and all of them together as the windowed game does
// when it opens the audio device. Mixing: one device buffer with a handful of sources playing.
#include <benchmark/benchmark.h>

#include "engine/audio/mixer.hpp"
#include "engine/audio/named_sounds.hpp"
#include "game/state/sounds.hpp"

namespace {

// The game's sounds, registered before the benchmarks below are (they are counted at static
// initialisation).
const std::vector<std::string>& gameSounds() {
    static const std::vector<std::string> names = [] {
        kb::game::registerGameSounds();
        return kb::synthNames();
    }();
    return names;
}

void BM_SynthesizeAll(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& name : gameSounds()) benchmark::DoNotOptimize(kb::synthesize(name));
}
BENCHMARK(BM_SynthesizeAll)->Unit(benchmark::kMillisecond);

// What the game does at start: every sound on its own thread.
void BM_SynthesizeAllSideBySide(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(kb::synthesizeMany(gameSounds()));
}
BENCHMARK(BM_SynthesizeAllSideBySide)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Synthesize(benchmark::State& state) {
    const std::string& name = gameSounds()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(name);
    for (auto _ : state) benchmark::DoNotOptimize(kb::synthesize(name));
}
BENCHMARK(BM_Synthesize)
    ->DenseRange(0, static_cast<int>(gameSounds().size()) - 1)
    ->Unit(benchmark::kMillisecond);

void BM_MixBuffer(benchmark::State& state) {
    gameSounds();
    kb::Mixer mixer(kb::kSampleRate, 2);
    std::vector<kb::Mixer::Voice> voices;
    const char* names[] = {"tune0", "engine", "rain", "door", "thunder", "tune3", "click", "tune5"};
    for (int i = 0; i < state.range(0); ++i)
        voices.push_back(
            {static_cast<std::uint64_t>(i + 1), kb::sharedSynth(names[i % 8]), 0.5f, 1.1f, true});
    mixer.post(voices, {});
    std::vector<float> out(2 * 1024);
    for (auto _ : state) {
        mixer.mix(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixBuffer)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
