/*
 * Defines the class-wide level numbers, all 0 when the run begins.
 */
#include "game/state/level_selection.hpp"

namespace kb::game {

int Level_Selection::LevelNO = 0;
int Level_Selection::LevelNOSnow = 0;
int Level_Selection::levels = 0;

}  // namespace kb::game
