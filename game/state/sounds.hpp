#pragma once
// The game's sounds, made at start instead of shipped as files: the bus door, the engine hum, rain,
// thunder, a button click and the seven menu tunes (tunes.hpp). Clips in the assets name them.

namespace kb::game {

// Makes "door", "engine", "rain", "thunder", "click" and "tune0" ... "tune6" known to the engine's
// named sounds, in that order; safe to call more than once.
void registerGameSounds();

}  // namespace kb::game
