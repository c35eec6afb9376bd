#pragma once
// One run of the game: the world, the preferences store, the scene data, and the frame loop's step.
#include <filesystem>
#include <memory>
#include <string>

#include "app/options.hpp"
#include "engine/core/world.hpp"
#include "engine/store/prefs.hpp"

namespace kb {
class SceneLoader;
}

namespace kb::app {

// Registers every engine, package and game type that scene files may name.
void registerAllTypes();

class GameApp {
public:
    explicit GameApp(Options options);
    ~GameApp();

    // Opens the log and the store, loads the scene list and assets, then the start scene (index 0).
    // False, with every reason logged, when the game's data has errors.
    bool start();
    void frame();

    World& world() { return *world_; }
    PrefsStore& prefs() { return prefs_; }
    const Options& options() const { return options_; }
    const std::filesystem::path& assetsDir() const { return assetsDir_; }
    double frameStep() const { return options_.frameStep; }

private:
    Options options_;
    std::filesystem::path assetsDir_;
    PrefsStore prefs_;
    std::unique_ptr<World> world_;
    std::shared_ptr<SceneLoader> loader_;
};

}  // namespace kb::app
