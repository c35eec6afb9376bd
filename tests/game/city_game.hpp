#pragma once
// The whole game, headless, with the real scene data: the fixture of the tests that play the city
// scene as a player would.
#include <gtest/gtest.h>

#include <filesystem>
#include <glm/glm.hpp>
#include <memory>

#include "engine/ui/widgets.hpp"
#include "game/missions/gameplay003.hpp"
#include "game/missions/player003.hpp"
#include "tests/support/headless_game.hpp"

namespace kb::game::test {

namespace fs = std::filesystem;

inline const fs::path kAssets = kb::test::gameAssets();

// The whole game, headless, in a fresh data folder, with the city scene loaded at a level number.
class CityScene : public testing::Test {
protected:
    void SetUp() override {
        game_ = std::make_unique<kb::test::HeadlessGame>();
        app_ = game_->app.get();
        ASSERT_TRUE(app_->start());
    }
    void TearDown() override { game_.reset(); }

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
    // The player skips the intro, if the level has one, and starts the engine with the buttons the
    // screen shows.
    void startDriving() {
        Object* skip = gameplay_->Skipbtn.get();
        if (skip->activeInHierarchy()) {
            ASSERT_TRUE(skip->getComponent<Button>()->press());
        }
        Object* start = gameplay_->EngineStart.get();
        ASSERT_TRUE(runUntil([&] { return start->activeInHierarchy(); }, 40)) << "no engine-start button";
        ASSERT_TRUE(start->getComponent<Button>()->press());
        frames(1);
    }
    // The bus drives into a marker, as the scripted checks place it.
    void driveInto(Object* marker) {
        Object* bus = gameplay_->Player.get();
        bus->setPosition(marker->position());
        bus->setRotation(marker->rotation());
    }

    std::unique_ptr<kb::test::HeadlessGame> game_;
    app::GameApp* app_ = nullptr;
    Gameplay003* gameplay_ = nullptr;
    Player003* player_ = nullptr;
};

}  // namespace kb::game::test
