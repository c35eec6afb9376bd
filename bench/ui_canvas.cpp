// The city scene's canvas: how long a frame of UI takes, laying it out and drawing it (recorded, not
// rasterised), and laying it out and hit testing a held touch at the start of a frame. Then a small
// driving HUD among many objects that are not UI (a street of boxes), which should cost it nothing.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app/game_app.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/components.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/widgets.hpp"
#include "tests/support/headless_game.hpp"

namespace {

using namespace kb;
namespace fs = std::filesystem;

struct CityUi : test::HeadlessGame {
    CityUi() {
        if (!app->start()) throw std::runtime_error("the game's data has errors");
        if (!world().loadSceneNow(world().sceneIndex("GamePlay")))
            throw std::runtime_error("GamePlay did not load");
    }
    ~CityUi() { Input::reset(); }
    UiSystem& ui() { return world().system<UiSystem>(); }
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

// A HUD of a dozen buttons with captions, and `state.range(0)` other objects: blocks of a street,
// each a root with three boxes under it.
void BM_UiDrawAmongObjects(benchmark::State& state) {
    Log::setEcho(false);
    registerUiTypes();
    registerRenderTypes();
    World w;
    w.clock().setFixedFrameStep(1.0 / 60);
    Object* canvas = w.createObject("Canvas");
    w.addComponent<UiRect>(canvas);
    for (int i = 0; i < 12; ++i) {
        Object* b = w.createObject("Button" + std::to_string(i), canvas);
        auto* r = w.addComponent<UiRect>(b);
        r->setAnchors({0, 0, 0, 0});
        r->setOffsets({20.0f + 100 * i, 20, 110.0f + 100 * i, 110});
        w.addComponent<Image>(b);
        w.addComponent<Button>(b);
        Object* caption = w.createObject("Caption", b);
        w.addComponent<Label>(caption)->setText("Go");
    }
    const auto others = static_cast<int>(state.range(0));
    for (int i = 0; i < others / 4; ++i) {
        Object* block = w.createObject("Block");
        for (int k = 0; k < 3; ++k)
            w.addComponent<MeshRenderer>(w.createObject("Box", block))->setMesh("box");
    }
    UiSystem& ui = w.system<UiSystem>();
    RecordingDraw2D d({2400, 1080});
    for (auto _ : state) {
        d.calls.clear();
        ui.draw(d);
        benchmark::DoNotOptimize(d.calls.data());
    }
    state.counters["calls"] = static_cast<double>(d.calls.size());
    state.counters["objects"] = static_cast<double>(w.objectCount());
}
BENCHMARK(BM_UiDrawAmongObjects)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
