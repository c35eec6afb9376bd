#include "game/state/level_selection.hpp"

namespace kb::game {

int Level_Selection::LevelNO = 0;
int Level_Selection::LevelNOSnow = 0;
int Level_Selection::levels = 0;

void Level_Selection::describe(Describer<Level_Selection>& d) {
    d.staticField("LevelNO", &Level_Selection::LevelNO);
    d.staticField("LevelNOSnow", &Level_Selection::LevelNOSnow);
    d.staticField("levels", &Level_Selection::levels);
}

}  // namespace kb::game
