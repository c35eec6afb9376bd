#pragma once
// The whole game, headless, with the real scene data: the fixture of the tests that play the snow
// scene as a player would.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/ui/widgets.hpp"
#include "game/missions/gameplaysnow004.hpp"
#include "game/missions/player004snow.hpp"
#include "game/state/level_selection.hpp"
#include "tests/support/headless_game.hpp"

namespace kb::game::test {

// The whole game, headless, in a fresh data folder, with the snow scene loaded at a snow level number.
class SnowScene : public testing::Test {
protected:
    void SetUp() override {
        game_ = std::make_unique<kb::test::HeadlessGame>();
        app_ = game_->app.get();
        ASSERT_TRUE(app_->start());
    }
    void TearDown() override { game_.reset(); }

    World& world() { return app_->world(); }

    void loadSnow(int level) {
        Level_Selection::LevelNOSnow = level;
        const auto before = world().sceneLoads();
        world().loadScene("Snow");
        for (int i = 0; i < 10 && world().sceneLoads() == before; ++i) app_->frame();
        ASSERT_EQ(world().activeSceneName(), "Snow");
        app_->frame();  // start hooks
        auto controllers = world().componentsOf<GameplaySnow004>();
        auto handlers = world().componentsOf<Player004Snow>();
        ASSERT_EQ(controllers.size(), 1u);
        ASSERT_EQ(handlers.size(), 1u);
        gameplay_ = controllers[0];
        snow_ = handlers[0];
    }

    // The walkers of stop k (1 to 10).
    const std::vector<ObjectRef>& walkers(int k) const {
        const std::array<const std::vector<ObjectRef>*, 10> all = {
            &snow_->L1Char, &snow_->L2Char, &snow_->L3Char, &snow_->L4Char, &snow_->L5Char,
            &snow_->L6Char, &snow_->L7Char, &snow_->L8Char, &snow_->L9Char, &snow_->L10Char};
        return *all.at(static_cast<std::size_t>(k - 1));
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) app_->frame();
    }
    // Runs frames until `done` holds, at most `seconds` of game time at the normal step; whether it
    // came true.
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

    std::unique_ptr<kb::test::HeadlessGame> game_;
    app::GameApp* app_ = nullptr;
    GameplaySnow004* gameplay_ = nullptr;
    Player004Snow* snow_ = nullptr;
};

}  // namespace kb::game::test
