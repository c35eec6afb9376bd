#include "game/menus/menu_placeholder.hpp"

#include "engine/core/world.hpp"
#include "game/state/level_selection.hpp"
#include "game/state/register.hpp"

namespace kb::game {

void MenuPlaceholder::describe(Describer<MenuPlaceholder>& d) {
    d.operation("PlayCity", &MenuPlaceholder::PlayCity);
    d.operation("BackToMenu", &MenuPlaceholder::BackToMenu);
}

void MenuPlaceholder::PlayCity() {
    Level_Selection::LevelNO = 0;
    if (World* w = world()) w->loadScene("GamePlay");
}

void MenuPlaceholder::BackToMenu() {
    if (World* w = world()) w->loadScene(1);
}

void registerMenuPlaceholderTypes() {
    registerOnce<MenuPlaceholder>("MenuPlaceholder");
}

}  // namespace kb::game
