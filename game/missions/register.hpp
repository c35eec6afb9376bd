#pragma once
// The one call the app makes so scene files can name every script of the game.

namespace kb::game {

// Registers every game script (state, ads, missions) and the packages' components under their scene
// names. Safe to call more than once.
void registerGameTypes();

}  // namespace kb::game
