/*
 * Runs every engine part's type registration and then the game's two, so that one call at start
 * covers them all; a new group of types needs its call added here.
 */
#include "app/game_app.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/components.hpp"
#include "engine/scene/builtin.hpp"
#include "engine/ui/widgets.hpp"
#include "game/menus/register.hpp"
#include "game/missions/register.hpp"

namespace kb::app {

void registerAllTypes() {
    registerPhysicsTypes();
    registerUiTypes();
    registerAudioTypes();
    registerRenderTypes();
    registerAnimTypes();
    registerBuiltinTypes();
    game::registerGameTypes();
    game::registerMenuTypes();
}

}  // namespace kb::app
