#pragma once
// The whole game, headless, with the real scene data: the fixture of the tests that play the city
// scene as a player would.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <glm/glm.hpp>
#include <memory>

#include "app/game_app.hpp"
#include "engine/platform/log.hpp"
#include "game/ads/ads_manager.hpp"
#include "game/missions/gameplay003.hpp"
#include "game/missions/player003.hpp"
#include "game/state/level_selection.hpp"

namespace kb::game::test {

namespace fs = std::filesystem;

inline const fs::path kAssets = fs::path(KERBSIDE_SOURCE_DIR) / "assets";

// The whole game, headless, in a fresh data folder, with the city scene loaded at a level number.
class CityScene : public testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        char tmpl[] = "/tmp/kerbside-scenes-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        data_ = tmpl;
        app::Options o;
        o.headless = true;
        o.dataDir = data_.string();
        o.assetsDir = kAssets.string();
        app_ = std::make_unique<app::GameApp>(o);
        ASSERT_TRUE(app_->start());
    }
    void TearDown() override {
        app_.reset();
        AdsManager::instance = nullptr;
        Level_Selection::LevelNO = 0;
        fs::remove_all(data_);
    }

    World& world() { return app_->world(); }

    void loadCity(int level) {
        Level_Selection::LevelNO = level;
        const auto before = world().sceneLoads();
        world().loadScene("GamePlay");
        for (int i = 0; i < 10 && world().sceneLoads() == before; ++i) app_->frame();
        ASSERT_EQ(world().activeSceneName(), "GamePlay");
        app_->frame();  // start hooks
        auto controllers = world().componentsOf<Gameplay003>();
        auto handlers = world().componentsOf<Player003>();
        ASSERT_EQ(controllers.size(), 1u);
        ASSERT_EQ(handlers.size(), 1u);
        gameplay_ = controllers[0];
        player_ = handlers[0];
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) app_->frame();
    }
    // Runs frames until `done` holds, at most `seconds` of game time; whether it came true.
    template <class Done>
    bool runUntil(Done done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            app_->frame();
        }
        return done();
    }
    // The bus drives into a marker, as the scripted checks place it.
    void driveInto(Object* marker) {
        Object* bus = gameplay_->Player.get();
        bus->setPosition(marker->position());
        bus->setRotation(marker->rotation());
    }

    fs::path data_;
    std::unique_ptr<app::GameApp> app_;
    Gameplay003* gameplay_ = nullptr;
    Player003* player_ = nullptr;
};

}  // namespace kb::game::test
