// Reloading a city scene from its files: about 3,400 objects, most of them from nested prefabs with
// overrides, and a few thousand bound fields, object references among them. A reload should stay far
// below 50 ms in a release build.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/meta.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/scene/scene_loader.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using namespace kb;
namespace fs = std::filesystem;

// Gives each walker one number, one object reference and one list of references to bind. The field
// names must match the keys that makeCity writes under "BenchWalk".
struct Walk : Behaviour {
    float speed = 0;
    ObjectRef target;
    std::vector<ObjectRef> points;
    static void describe(Describer<Walk>& d) {
        d.field("speed", &Walk::speed);
        d.field("target", &Walk::target);
        d.field("points", &Walk::points);
    }
};

// Parent folders are made first because an ofstream does not create them. The temporary stream
// closes at the end of its statement, so the file is complete before a loader reads it.
void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// 40 streets of 30 buildings and 3 stops; a stop holds 4 walkers of 4 objects each.
void makeCity(const fs::path& dir) {
    write(dir / "scenes/scene-list.json", R"({"scenes": ["City"]})");
    write(dir / "prefabs/Walker.json", R"({"name": "Walker", "tag": "Men0",
        "components": [{"type": "BenchWalk", "speed": 1, "target": "~/Body", "points": ["../Point", "~/Body/Head"]}],
        "children": [{"name": "Body", "children": [{"name": "Head"}, {"name": "Bag"}]}]})");
    // The children array stays open here: the loop appends the walkers and the write after it adds
    // the closing brackets.
    std::string stop = R"({"name": "Stop", "children": [{"name": "Point", "position": [0, 0, 3]})";
    for (int w = 0; w < 4; ++w)
        stop += R"(, {"prefab": "Walker", "name": "W)" + std::to_string(w) + R"(", "position": [)" +
                std::to_string(w) +
                R"(, 0, 0], "override": {"": {"components": {"BenchWalk": {"speed": 1.5}}}}})";
    write(dir / "prefabs/Stop.json", stop + "]}");

    // A stop is itself, a point and 4 walkers of 4, so 18 objects; a street is 1 + 30 + 3 * 18 =
    // 85, and 40 streets make 3,400.
    std::string scene = R"({"objects": [)";
    for (int s = 0; s < 40; ++s) {
        if (s) scene += ", ";
        scene += R"({"name": "Street)" + std::to_string(s) + R"(", "position": [0, 0, )" +
                 std::to_string(s * 50) + R"(], "children": [)";
        // Each house ends with a comma, so at least one stop must follow for the JSON to stay
        // valid.
        for (int b = 0; b < 30; ++b)
            scene += R"({"name": "House)" + std::to_string(b) + R"(", "position": [)" +
                     std::to_string(b * 8) + R"(, 0, 0], "rotation": [0, 90, 0], "scale": [1, 2, 1]}, )";
        // W3's new target climbs from the walker to its stop, then to the street: Stop1 points its
        // W3 at House1.
        for (int p = 0; p < 3; ++p)
            scene +=
                std::string(p ? ", " : "") + R"({"prefab": "Stop", "name": "Stop)" + std::to_string(p) +
                R"(", "override": {"W2/Body": {"tag": "Men2"}, "W3": {"components": {"BenchWalk": {"target": "../../House)" +
                std::to_string(p) + R"("}}}}})";
        scene += "]}";
    }
    write(dir / "scenes/City.json", scene + "]}");
}

void BM_ReloadCityScene(benchmark::State& state) {
    Log::setEcho(false);
    // The benchmark library may call this function several times while it settles the iteration
    // count, so later calls must find the type already registered.
    if (!TypeRegistry::get().find("BenchWalk")) registerType<Walk>("BenchWalk");
    const test::TempDir files("kb-bench-scene");
    const fs::path& dir = files.path();
    makeCity(dir);
    World world;
    auto loader = std::make_shared<SceneLoader>(dir);
    installSceneLoader(world, loader);
    // Loading once before the timed loop means that each iteration starts with the city already in
    // place.
    if (!world.loadSceneNow(0)) {
        state.SkipWithError(loader->lastErrors().empty() ? "no scene" : loader->lastErrors()[0].c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(world.loadSceneNow(0));
    state.counters["objects"] = static_cast<double>(world.objectCount());
}
BENCHMARK(BM_ReloadCityScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
