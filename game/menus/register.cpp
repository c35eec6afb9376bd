#include "game/menus/register.hpp"

#include "game/menus/daily_cash.hpp"
#include "game/menus/menu_placeholder.hpp"
#include "game/menus/profile_system.hpp"
#include "game/menus/timer24hrs.hpp"
#include "game/state/register.hpp"

namespace kb::game {

void registerMenuTypes() {
    registerMenuPlaceholderTypes();
    registerOnce<Profile_System>("Profile_System");
    registerOnce<Timer24hrs>("Timer24hrs");
    registerOnce<DailyCash>("DailyCash");
}

}  // namespace kb::game
