#include "game/menus/menu_placeholder.hpp"

#include "engine/core/world.hpp"
#include "game/state/level_selection.hpp"
#include "game/state/register.hpp"

namespace kb::game {

void MenuPlaceholder::describe(Describer<MenuPlaceholder>& d) {
    d.operation("PlayCity", &MenuPlaceholder::PlayCity);
    d.field("Pages", &MenuPlaceholder::Pages);
    d.operation("BackToMenu", &MenuPlaceholder::BackToMenu);
    d.operation("ShowPage", &MenuPlaceholder::ShowPage);
}

void MenuPlaceholder::PlayCity() {
    Level_Selection::LevelNO = 0;
    if (World* w = world()) w->loadScene("GamePlay");
}

void MenuPlaceholder::BackToMenu() {
    if (World* w = world()) w->loadScene(1);
}

void MenuPlaceholder::ShowPage(int index) {
    for (std::size_t i = 0; i < Pages.size(); ++i) Pages[i]->setActive(static_cast<int>(i) == index);
}

void registerMenuPlaceholderTypes() {
    registerOnce<MenuPlaceholder>("MenuPlaceholder");
}

}  // namespace kb::game
