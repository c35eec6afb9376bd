// The guard of the game scripts' class-wide state, left the way a failing test leaves it: by an
// exception in the middle of its scope.
#include "tests/support/game_guards.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/world.hpp"
#include "game/missions/register.hpp"
#include "tests/support/engine_guards.hpp"

namespace kb::game {
namespace {

TEST(GameStateGuard, StartsFreshAndPutsBackWhatItFoundWhenAFailureThrowsOutOfItsScope) {
    const kb::test::QuietLog quiet;
    registerGameTypes();
    World w;
    // Destroyed before the world, as it is declared after it; it keeps the values set below from
    // outlasting this test.
    const kb::test::GameStateGuard outer;
    // None of these is the fresh value 0, so the checks at the end can tell putting back from
    // merely resetting: LevelNO must return to 4, not 0.
    Level_Selection::LevelNO = 4;
    Level_Selection::LevelNOSnow = 2;
    Level_Selection::levels = 9;
    VehicleInput::setScheme(2);
    try {
        const kb::test::GameStateGuard guard;
        EXPECT_EQ(Level_Selection::LevelNO, 0);
        EXPECT_EQ(Level_Selection::LevelNOSnow, 0);
        EXPECT_EQ(Level_Selection::levels, 0);
        EXPECT_EQ(VehicleInput::scheme(), ControlScheme::Buttons);
        // Each value differs from both the fresh one and the outer one, so a leftover would show.
        Level_Selection::LevelNO = 7;
        Level_Selection::LevelNOSnow = 1;
        Level_Selection::levels = 3;
        VehicleInput::setScheme(3);
        AdsManager::instance = Ref<AdsManager>(w.addComponent<AdsManager>(w.createObject("AdsManager")));
        // Unwinding destroys the inner guard before the handler is entered, so the checks after it
        // see what its destructor left.
        throw std::runtime_error("an assertion fails midway");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Level_Selection::LevelNO, 4);
    EXPECT_EQ(Level_Selection::LevelNOSnow, 2);
    EXPECT_EQ(Level_Selection::levels, 9);
    EXPECT_EQ(VehicleInput::scheme(), ControlScheme::SteeringWheel);
    // The world still lives here, so its destruction cannot be what emptied the instance.
    EXPECT_FALSE(AdsManager::instance) << "the manager made in the scope is not left as the instance";
}

}  // namespace
}  // namespace kb::game
