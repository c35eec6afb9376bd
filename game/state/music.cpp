#include "game/state/music.hpp"

#include "engine/audio/audio.hpp"
#include "engine/core/world.hpp"

namespace kb::game {

void DoNotDestroyMusic::describe(Describer<DoNotDestroyMusic>&) {}

void DoNotDestroyMusic::onCreated() {
    World* w = world();
    if (!w) return;
    std::vector<Object*> music = w->findAllWithTag("audio");
    if (music.size() >= 2) w->destroy(music.front());
    w->markPersistent(object());
    // It plays the music: the music volume is its bus's.
    for (Component* c : object()->components())
        if (auto* source = dynamic_cast<AudioSource*>(c)) source->setBus(Bus::Music);
}

}  // namespace kb::game
