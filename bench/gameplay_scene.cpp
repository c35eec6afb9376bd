// The city mission scene: how long it takes to load, and how fast a headless run plays city level 1
// (intro skipped, pick-up with three walkers boarding, drop-off, level complete) against the 60 frames
// per second of game time it stands for.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/game_app.hpp"
#include "engine/platform/log.hpp"
#include "engine/scene/scene_loader.hpp"
#include "game/ads/ads_manager.hpp"
#include "game/missions/gameplay003.hpp"
#include "game/missions/player003.hpp"
#include "game/state/level_selection.hpp"
#include "tests/support/headless_game.hpp"

namespace {

using namespace kb;
namespace fs = std::filesystem;

// The game as the app runs it headless, in a throwaway data folder.
struct StartedGame : test::HeadlessGame {
    StartedGame() {
        if (!app->start()) throw std::runtime_error("the game's data has errors");
    }
    int gamePlay() { return world().sceneIndex("GamePlay"); }
};

// A scene change to the city: unloading the scene before and building GamePlay from its parsed files.
void BM_LoadGamePlay(benchmark::State& state) {
    StartedGame g;
    const int index = g.gamePlay();
    g.world().loadSceneNow(index);  // parses the files once, as the game does
    for (auto _ : state)
        if (!g.world().loadSceneNow(index)) state.SkipWithError("GamePlay did not load");
    state.counters["objects"] = static_cast<double>(g.world().objectCount());
}
BENCHMARK(BM_LoadGamePlay)->Unit(benchmark::kMillisecond);

// The first load of a run, reading and parsing the scene and prefab files as well.
void BM_FirstLoadGamePlay(benchmark::State& state) {
    StartedGame g;
    const int index = g.gamePlay();
    for (auto _ : state) {
        state.PauseTiming();
        g.world().loadSceneNow(0);
        // A loader that has parsed nothing but the scene list.
        auto loader = std::make_shared<SceneLoader>(test::gameAssets());
        installSceneLoader(g.world(), loader);
        state.ResumeTiming();
        if (!g.world().loadSceneNow(index)) state.SkipWithError("GamePlay did not load");
    }
}
BENCHMARK(BM_FirstLoadGamePlay)->Unit(benchmark::kMillisecond);

// City level 1 from the scene's start to the level-complete panel, as tests/scripts/city_level0.txt
// plays it. "speedup" is game time over wall time: 1 is real time.
void BM_CityLevel0Headless(benchmark::State& state) {
    StartedGame g;
    World& w = g.world();
    const int index = g.gamePlay();
    std::int64_t frames = 0;
    auto run = [&](double seconds) {
        const long n = std::lround(seconds * 60);
        for (long i = 0; i < n; ++i) g.app->frame();
        frames += n;
    };
    auto moveBus = [](game::Player003& p, int parking) {
        Object* marker = p.Parking.at(parking).get();
        p.object()->setPosition(marker->position());
        p.object()->setRotation(marker->rotation());
    };
    for (auto _ : state) {
        state.PauseTiming();
        game::Level_Selection::LevelNO = 0;
        w.loadSceneNow(index);
        g.app->frame();
        auto* controller = w.componentsOf<game::Gameplay003>().at(0);
        auto* stops = w.componentsOf<game::Player003>().at(0);
        state.ResumeTiming();
        controller->Skip();
        moveBus(*stops, 0);
        run(33);
        moveBus(*stops, 1);
        run(26);
        if (!controller->Level_passed->activeSelf()) state.SkipWithError("the level was not completed");
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["speedup"] =
        benchmark::Counter(static_cast<double>(frames) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CityLevel0Headless)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
