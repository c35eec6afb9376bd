// The whole of `kerbside --headless --autoplay` in-process, from a fresh data folder: the splash, the
// main menu and every city level driven by the autopilot. Reports each level's game time and wall
// time, and how many times faster than real time the run went.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>

#include "app/autoplay.hpp"
#include "app/game_app.hpp"
#include "engine/platform/log.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using namespace kb;

void BM_AutoplayCity(benchmark::State& state) {
    Log::setEcho(false);
    for (auto _ : state) {
        test::TempDir dir("kerbside-bench-autoplay");
        app::Options o;
        o.headless = true;
        o.autoplay = true;
        o.dataDir = dir.path().string();
        app::GameApp game(o);
        if (!game.start()) {
            state.SkipWithError("the game's data has errors");
            return;
        }
        std::ostringstream out;
        app::Autoplay autoplay(game, out);
        const auto t0 = std::chrono::steady_clock::now();
        const int status = autoplay.run([&] { game.frame(); }, [] { return false; });
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (status != 0) {
            state.SkipWithError(out.str().c_str());
            return;
        }
        for (const auto& l : autoplay.levels()) {
            const std::string n = l.campaign + std::to_string(l.number);
            state.counters[n + "_game_s"] = l.gameTime;
            state.counters[n + "_wall_s"] = l.wallTime;
        }
        state.counters["levels"] = static_cast<double>(autoplay.levels().size());
        state.counters["run_game_s"] = game.world().clock().now();
        state.counters["run_wall_s"] = wall;
        state.counters["times_real_time"] = game.world().clock().now() / wall;
    }
}
BENCHMARK(BM_AutoplayCity)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
