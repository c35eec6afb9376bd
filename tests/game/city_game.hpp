#pragma once
// The fixture of the tests that play the city scene as a player would.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "engine/ui/widgets.hpp"
#include "game/missions/gameplay003.hpp"
#include "game/missions/player003.hpp"
#include "game/state/level_selection.hpp"
#include "game_scene.hpp"

namespace kb::game::test {

// The city scene loaded at a level number.
class CityScene : public GameScene {
protected:
    void loadCity(int level) {
        Level_Selection::LevelNO = level;
        ASSERT_NO_FATAL_FAILURE(loadScene("GamePlay"));
        auto controllers = world().componentsOf<Gameplay003>();
        auto handlers = world().componentsOf<Player003>();
        ASSERT_EQ(controllers.size(), 1u);
        ASSERT_EQ(handlers.size(), 1u);
        gameplay_ = controllers[0];
        player_ = handlers[0];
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
    void driveInto(Object* marker) { GameScene::driveInto(gameplay_->Player.get(), marker); }

    Gameplay003* gameplay_ = nullptr;
    Player003* player_ = nullptr;
};

}  // namespace kb::game::test
