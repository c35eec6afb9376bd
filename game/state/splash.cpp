/*
 * Runs a timed sequence that ends in a scene change.
 */
#include "game/state/splash.hpp"

#include "engine/core/world.hpp"

namespace kb::game {

void splash::describe(Describer<splash>&) {}

void splash::start() {
    startSequence(Load());
}

Sequence splash::Load() {
    return load(Ref<splash>(this));
}

Sequence splash::load(Ref<splash> self) {
    co_await wait(5);
    // The splash may be gone after the wait, so the Ref is checked first.
    if (splash* s = self.get(); s && s->world()) s->world()->loadScene("MainMenu");
}

}  // namespace kb::game
