#include "game/menus/register.hpp"

#include "game/menus/daily_cash.hpp"
#include "game/menus/menu_placeholder.hpp"
#include "game/menus/profile_system.hpp"
#include "game/menus/timer24hrs.hpp"
#include "game/state/level_selection.hpp"
#include "game/state/register.hpp"

namespace kb::game {

void registerMenuTypes() {
    registerOnce<Level_Selection>("Level_Selection");
    registerOnce<MenuPlaceholder>("MenuPlaceholder");
    registerOnce<Profile_System>("Profile_System");
    registerOnce<Timer24hrs>("Timer24hrs");
    registerOnce<DailyCash>("DailyCash");
}

}  // namespace kb::game
