#include "game/missions/rotate.hpp"

namespace kb::game {

void Rotate::describe(Describer<Rotate>&) {}

// A fixed angle per frame, not per second: the wheels turn faster at a higher frame rate.
void Rotate::update() {
    object()->rotate({10, 0, 0});
}

}  // namespace kb::game
