/*
 * Registers the two state scripts, each only while its name is unknown.
 */
#include "game/state/register.hpp"

#include "game/state/music.hpp"
#include "game/state/splash.hpp"

namespace kb::game {

void registerStateTypes() {
    registerOnce<splash>("splash");
    registerOnce<DoNotDestroyMusic>("DoNotDestroyMusic");
}

}  // namespace kb::game
