// The city scene's canvas: how long a frame of UI takes, laying it out and drawing it (recorded, not
// rasterised), and laying it out and hit testing a held touch at the start of a frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app/game_app.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/ads/ads_manager.hpp"

namespace {

using namespace kb;
namespace fs = std::filesystem;

struct CityUi {
    fs::path data;
    std::unique_ptr<app::GameApp> app;

    CityUi() {
        Log::setEcho(false);
        char tmpl[] = "/tmp/kerbside-bench-XXXXXX";
        if (!mkdtemp(tmpl)) throw std::runtime_error("no temporary folder");
        data = tmpl;
        app::Options o;
        o.headless = true;
        o.dataDir = data.string();
        o.assetsDir = (fs::path(KERBSIDE_SOURCE_DIR) / "assets").string();
        app = std::make_unique<app::GameApp>(o);
        if (!app->start()) throw std::runtime_error("the game's data has errors");
        World& w = app->world();
        if (!w.loadSceneNow(w.sceneIndex("GamePlay"))) throw std::runtime_error("GamePlay did not load");
    }
    ~CityUi() {
        app.reset();
        game::AdsManager::instance = nullptr;
        fs::remove_all(data);
        Input::reset();
    }
    UiSystem& ui() { return app->world().system<UiSystem>(); }
};

void BM_UiDraw(benchmark::State& state) {
    CityUi g;
    RecordingDraw2D d({2400, 1080});
    for (auto _ : state) {
        d.calls.clear();
        g.ui().draw(d);
        benchmark::DoNotOptimize(d.calls.data());
    }
    state.counters["calls"] = static_cast<double>(d.calls.size());
}
BENCHMARK(BM_UiDraw)->Unit(benchmark::kMicrosecond);

void BM_UiTouchFrame(benchmark::State& state) {
    CityUi g;
    Input::setScreenSize({2400, 1080});
    Input::touchDown(1, {2200, 950});  // a thumb on the accelerator corner
    for (auto _ : state) {
        Input::beginFrame();
        g.ui().beginFrame();
    }
}
BENCHMARK(BM_UiTouchFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
