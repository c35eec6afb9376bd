/*
 * Fills the registry that lets scene files create scripts by name. One function first runs the
 * registration of the path and vehicle packages and of the game's state and ads, then adds the
 * game's sounds, and last binds the mission behaviours one by one. Each binding pairs a C++ type
 * with the string a scene uses for it.
 */
#include "game/missions/register.hpp"

#include "game/ads/ads_manager.hpp"
#include "game/missions/autopilot.hpp"
#include "game/missions/doors.hpp"
#include "game/missions/gameplay003.hpp"
#include "game/missions/gameplaysnow004.hpp"
#include "game/missions/in_level_settings.hpp"
#include "game/missions/player003.hpp"
#include "game/missions/player004snow.hpp"
#include "game/missions/rotate.hpp"
#include "game/missions/rotate_on_drag.hpp"
#include "game/missions/route_guide.hpp"
#include "game/missions/scene_behaviours.hpp"
#include "game/missions/timer_script.hpp"
#include "game/state/register.hpp"
#include "game/state/sounds.hpp"
#include "packages/paths/path_follower.hpp"
#include "packages/vehicle/vehicle_controller.hpp"

namespace kb::game {

void registerGameTypes() {
    registerPathTypes();
    registerVehicleTypes();
    registerStateTypes();
    registerAdsTypes();
    registerGameSounds();
    // The string is what a scene file must spell, letter for letter. Renaming a class here leaves
    // scenes working as long as its string stays; changing the string breaks the scenes that use
    // the old one.
    registerOnce<Gameplay003>("Gameplay003");
    registerOnce<Rotate>("Rotate");
    registerOnce<RotateOnDrag>("RotateOnDrag");
    registerOnce<Player003>("Player003");
    registerOnce<GameplaySnow004>("GameplaySnow004");
    registerOnce<Player004Snow>("Player004Snow");
    registerOnce<Dooropenclose>("Dooropenclose");
    registerOnce<DoorTrigger>("DoorTrigger");
    registerOnce<RouteGuide>("RouteGuide");
    registerOnce<Autopilot>("Autopilot");
    registerOnce<Timer_Script>("Timer_Script");
    registerOnce<cp>("cp");
    registerOnce<Destroy>("Destroy");
    registerOnce<Lightning>("Lightning");
    registerOnce<LargeMap>("LargeMap");
    registerOnce<ScrollTextures>("ScrollTextures");
    registerOnce<LockRotation>("LockRotation");
    registerOnce<FakeWheel>("FakeWheel");
    registerOnce<RotateObject>("RotateObject");
    registerOnce<Speedometer>("Speedometer");
    registerOnce<TakePlace>("TakePlace");
    registerOnce<SettingMark>("SettingMark");
}

}  // namespace kb::game
