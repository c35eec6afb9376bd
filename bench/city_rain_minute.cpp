// A minute of rainy city level 3, and of snow level 3 in its snowfall, in a 1280x720 window on SDL's
// offscreen driver, played as a player would: the autopilot drives the bus by the arrow keys along the
// painted arrows into the pick-up, the stop's camera watches the passengers board, and the bus drives on
// towards the drop-off. The city's minute runs once at each graphics quality level (0 low, 1 medium,
// 2 high, as the settings panel's buttons set it). Reports the median and 99th-percentile frame times
// (update and drawing) and the process's peak memory.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <vector>

#include "app/automation.hpp"
#include "app/game_app.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/log.hpp"
#include "game/missions/autopilot.hpp"
#include "game/missions/player003.hpp"
#include "game/missions/player004snow.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using namespace kb;

// `script` loads the level and starts its engine; `Stops` is the scene's stop handler.
template <class Stops>
void weatherMinute(benchmark::State& state, const char* script) {
    Log::setEcho(false);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    for (auto _ : state) {
        test::TempDir dir("kerbside-bench-rain");
        app::Options o;
        o.dataDir = dir.path().string();
        // Another assets folder (an older city) measures what the scene's art costs on one binary.
        if (const char* assets = getenv("KERBSIDE_BENCH_ASSETS")) o.assetsDir = assets;
        o.frameStepGiven = true;
        app::GameApp game(o);
        std::string why;
        if (!game.openWindow(why) || !game.start()) {
            state.SkipWithError(("no offscreen window: " + why).c_str());
            return;
        }
        std::istringstream in(script);
        std::ostringstream out, err;
        app::Automation automation(game, out, err);
        if (automation.run(in, "bench") != 0) {
            state.SkipWithError(err.str().c_str());
            return;
        }
        World& w = game.world();
        w.setQualityLevel(static_cast<int>(state.range(0)));
        auto* stops = w.componentsOf<Stops>().at(0);
        w.addComponent<game::Autopilot>(stops->object());
        Object* controls = stops->controls.get();
        int leg = 0;  // 0: to the pick-up, 1: in the stop, 2: on to the drop-off
        std::vector<double> ms;
        ms.reserve(3600);
        for (int i = 0; i < 3600; ++i) {
            if (leg == 0 && !controls->activeSelf()) leg = 1;
            if (leg == 1 && controls->activeSelf()) leg = 2;
            auto t0 = std::chrono::steady_clock::now();
            game.frame();
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        game::Autopilot::letGo();
        state.counters["leg"] = leg;  // 2: the stop handed the bus back within the minute
        std::sort(ms.begin(), ms.end());
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        state.counters["peak_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
    }
}
// City level number 2 rains. Drive off up the street for the minute.
void BM_CityRainMinute(benchmark::State& state) {
    weatherMinute<game::Player003>(
        state, "seconds 5.1\nset @Level_Selection.LevelNO 2\nload GamePlay\npress Canvas/EngineStart\n");
}
BENCHMARK(BM_CityRainMinute)
    ->ArgName("quality")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Snow falls from the start on snow level number 2: along the valley road past the lake.
void BM_SnowfallMinute(benchmark::State& state) {
    weatherMinute<game::Player004Snow>(
        state, "seconds 5.1\nset @Level_Selection.LevelNOSnow 2\nload Snow\npress Canvas/EngineStart\n");
}
BENCHMARK(BM_SnowfallMinute)->ArgName("quality")->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
