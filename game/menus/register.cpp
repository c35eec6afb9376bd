/*
 * Ties five script classes to the names scenes know them by; a changed string here no longer
 * matches the scenes. Level_Selection comes from the game/state folder.
 */
#include "game/menus/register.hpp"

#include "game/menus/daily_cash.hpp"
#include "game/menus/main_menu.hpp"
#include "game/menus/profile_system.hpp"
#include "game/menus/timer24hrs.hpp"
#include "game/state/level_selection.hpp"
#include "game/state/register.hpp"

namespace kb::game {

void registerMenuTypes() {
    registerOnce<Level_Selection>("Level_Selection");
    registerOnce<Main_Menu>("Main_Menu");
    registerOnce<Profile_System>("Profile_System");
    registerOnce<Timer24hrs>("Timer24hrs");
    registerOnce<DailyCash>("DailyCash");
}

}  // namespace kb::game
