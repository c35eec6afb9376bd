#pragma once
// The whole game as `kerbside --headless` runs it, on the project's scene data (or another assets
// folder), in a data folder of its own that goes with it. The class-wide state the game's scripts
// keep (the ads manager's instance, the selected level) is reset when it goes, so the next game
// starts clean.
#include <filesystem>
#include <memory>

#include "app/game_app.hpp"
#include "engine/platform/log.hpp"
#include "game/ads/ads_manager.hpp"
#include "game/state/level_selection.hpp"
#include "tests/support/temp_dir.hpp"

namespace kb::test {

inline std::filesystem::path gameAssets() {
    return std::filesystem::path(KERBSIDE_SOURCE_DIR) / "assets";
}

struct HeadlessGame {
    explicit HeadlessGame(const std::filesystem::path& assets = gameAssets()) {
        Log::setEcho(false);
        app::Options o;
        o.headless = true;
        o.dataDir = data.path().string();
        o.assetsDir = assets.string();
        app = std::make_unique<app::GameApp>(o);
    }
    ~HeadlessGame() {
        app.reset();
        game::AdsManager::instance = nullptr;
        game::Level_Selection::LevelNO = 0;
    }
    World& world() { return app->world(); }

    TempDir data{"kerbside-game"};
    std::unique_ptr<app::GameApp> app;
};

}  // namespace kb::test
