#include "app/game_app.hpp"

#include <chrono>

#include "engine/platform/clock.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/log.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/store/player_prefs.hpp"
#include "engine/time/random.hpp"

#ifndef KERBSIDE_DEFAULT_ASSETS
#define KERBSIDE_DEFAULT_ASSETS "assets"
#endif

namespace kb::app {

GameApp::GameApp(Options options) : options_(std::move(options)) {
    assetsDir_ = options_.assetsDir.empty() ? std::filesystem::path(KERBSIDE_DEFAULT_ASSETS)
                                            : std::filesystem::path(options_.assetsDir);
}

GameApp::~GameApp() {
    world_.reset();
    Prefs::use(nullptr);
}

bool GameApp::start() {
    std::filesystem::path dataDir =
        options_.dataDir.empty() ? PrefsStore::defaultDataDir() : std::filesystem::path(options_.dataDir);
    Log::openFile(dataDir / "kerbside.log");
    prefs_.open(PrefsStore::fileIn(dataDir));
    Prefs::use(&prefs_);

    if (options_.deviceRamMB) setSystemMemoryOverrideMB(*options_.deviceRamMB);
    if (!options_.clock.empty()) {
        LocalClock::time_point t;
        if (LocalClock::parseIso(options_.clock, t)) LocalClock::set(t);
    } else if (options_.headless) {
        LocalClock::set(LocalClock::now());  // a headless run's clock moves with its frames
    }
    if (options_.seed) Random::seed(*options_.seed);

    registerAllTypes();
    world_ = std::make_unique<World>();
    world_->clock().setFixedFrameStep(options_.frameStep);

    loader_ = std::make_shared<SceneLoader>(assetsDir_);
    std::vector<std::string> errors;
    bool ok = loader_->loadSceneList(*world_, errors);
    ok = loader_->loadAssets(*world_, errors) && ok;
    for (const auto& e : errors) Log::error(e);
    if (!ok) return false;
    installSceneLoader(*world_, loader_);
    return world_->loadSceneNow(0);
}

void GameApp::frame() {
    world_->frame(options_.frameStep);
    if (options_.headless)
        LocalClock::advance(std::chrono::microseconds(GameClock::toMicros(world_->clock().frameSeconds())));
}

}  // namespace kb::app
