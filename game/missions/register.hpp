#pragma once
// The one call the app makes so scene files can name every script of the game.

namespace kb::game {

// Registers the game's state, ads and mission scripts and the packages' components under their scene
// names (the menus register their own, above this layer), and the game's sounds under the names its
// clips give. Safe to call more than once.
void registerGameTypes();

}  // namespace kb::game
