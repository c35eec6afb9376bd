#pragma once
// The fixture of the tests that play the snow scene as a player would.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "game/missions/gameplaysnow004.hpp"
#include "game/missions/player004snow.hpp"
#include "game/state/level_selection.hpp"
#include "game_scene.hpp"

namespace kb::game::test {

// The snow scene loaded at a snow level number.
class SnowScene : public GameScene {
protected:
    void loadSnow(int level) {
        Level_Selection::LevelNOSnow = level;
        ASSERT_NO_FATAL_FAILURE(loadScene("Snow"));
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
    void driveInto(Object* marker) { GameScene::driveInto(gameplay_->Player.get(), marker); }

    GameplaySnow004* gameplay_ = nullptr;
    Player004Snow* snow_ = nullptr;
};

}  // namespace kb::game::test
