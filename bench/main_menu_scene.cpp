// Loading the main menu scene: the showroom with its bus, the menu, the driver profile and the daily
// reward pages, about 320 objects. A load should stay under 20 ms in a release build.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

#include "app/game_app.hpp"
#include "engine/scene/scene_loader.hpp"
#include "tests/support/headless_game.hpp"

namespace {

using namespace kb;

struct MenuGame : test::HeadlessGame {
    MenuGame() {
        if (!app->start()) throw std::runtime_error("the game's data has errors");
    }
};

// A scene change to the main menu from its parsed files, start hooks included (the next frame).
void BM_LoadMainMenu(benchmark::State& state) {
    MenuGame g;
    World& w = g.world();
    w.loadSceneNow(1);  // parses the files once, as the game does
    for (auto _ : state) {
        if (!w.loadSceneNow(1)) state.SkipWithError("MainMenu did not load");
        g.app->frame();
    }
    state.counters["objects"] = static_cast<double>(w.objectCount());
}
BENCHMARK(BM_LoadMainMenu)->Unit(benchmark::kMillisecond);

// The first load of a run, reading and parsing the scene file as well.
void BM_FirstLoadMainMenu(benchmark::State& state) {
    MenuGame g;
    World& w = g.world();
    for (auto _ : state) {
        state.PauseTiming();
        w.loadSceneNow(0);
        installSceneLoader(w, std::make_shared<SceneLoader>(test::gameAssets()));
        state.ResumeTiming();
        if (!w.loadSceneNow(1)) state.SkipWithError("MainMenu did not load");
        g.app->frame();
    }
}
BENCHMARK(BM_FirstLoadMainMenu)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
