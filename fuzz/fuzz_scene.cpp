// Scene data: a scene file, a prefab it may instance ("P") and assets.json, checked as the game
// checks its own files. Errors are expected; a crash, a hang or a leak is a fault.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "app/game_app.hpp"
#include "engine/platform/log.hpp"
#include "engine/scene/scene_loader.hpp"
#include "scratch.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path& assets() {
    static const fs::path dir = [] {
        kb::Log::setEcho(false);
        kb::app::registerAllTypes();
        const fs::path d = scratchFolder("scene");
        fs::create_directories(d / "scenes");
        fs::create_directories(d / "prefabs");
        std::ofstream(d / "scenes/scene-list.json") << R"({"scenes": ["Main"]})";
        return d;
    }();
    return dir;
}

}  // namespace

// The input is the scene, then optionally "\n%%\n" and the prefab P, then "\n%%\n" and assets.json.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    const fs::path& dir = assets();
    std::string_view parts[3];
    for (int i = 0; i < 3; ++i) {
        const std::size_t cut = i < 2 ? in.find("\n%%\n") : std::string_view::npos;
        parts[i] = in.substr(0, cut);
        in = cut == std::string_view::npos ? std::string_view() : in.substr(cut + 4);
    }
    writeFile(dir / "scenes/Main.json", parts[0]);
    writeFile(dir / "prefabs/P.json", parts[1]);
    writeFile(dir / "assets.json", parts[2]);
    (void)kb::SceneLoader::check(dir);
    kb::Log::clear();
    return 0;
}
