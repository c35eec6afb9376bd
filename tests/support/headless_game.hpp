#pragma once
// The whole game as `kerbside --headless` runs it, on the project's scene data (or another assets
// folder), in a data folder of its own that goes with it. The process-wide state a run changes (the
// engine's log, store, input, clock and device facts, and the class-wide state of the game's scripts)
// is put back as it was when it goes, so the next game starts clean.
#include <filesystem>
#include <memory>

#include "app/game_app.hpp"
#include "tests/support/engine_guards.hpp"
#include "tests/support/game_guards.hpp"
#include "tests/support/temp_dir.hpp"

namespace kb::test {

inline std::filesystem::path gameAssets() {
    return std::filesystem::path(KERBSIDE_SOURCE_DIR) / "assets";
}

struct HeadlessGame {
    explicit HeadlessGame(const std::filesystem::path& assets = gameAssets()) {
        app::Options o;
        o.headless = true;
        o.dataDir = data.path().string();
        o.assetsDir = assets.string();
        o.adnet.autoClose = 3;  // as in a scripted run: a full-screen ad closes by itself
        app = std::make_unique<app::GameApp>(o);
    }
    World& world() { return app->world(); }

    TempDir data{"kerbside-game"};
    EngineStateGuard engineState;
    GameStateGuard gameState;
    std::unique_ptr<app::GameApp> app;  // goes first, while the guards still hold
};

}  // namespace kb::test
