#include "game/menus/register.hpp"

#include "game/menus/menu_placeholder.hpp"
#include "game/state/level_selection.hpp"
#include "game/state/register.hpp"

namespace kb::game {

void registerMenuTypes() {
    registerOnce<Level_Selection>("Level_Selection");
    registerOnce<MenuPlaceholder>("MenuPlaceholder");
}

}  // namespace kb::game
