#include "game/state/music.hpp"

#include "engine/core/world.hpp"

namespace kb::game {

void DoNotDestroyMusic::describe(Describer<DoNotDestroyMusic>&) {}

void DoNotDestroyMusic::onCreated() {
    World* w = world();
    if (!w) return;
    std::vector<Object*> music = w->findAllWithTag("audio");
    if (music.size() >= 2) w->destroy(music.front());
    w->markPersistent(object());
}

}  // namespace kb::game
