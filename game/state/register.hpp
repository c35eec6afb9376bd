#pragma once
// Registration of the game's scripts under their scene names.
#include "engine/core/meta.hpp"

namespace kb::game {

template <class T>
void registerOnce(const char* name) {
    // Registering again would free the type info that live components point at.
    if (!TypeRegistry::get().find(name)) registerType<T>(name);
}

// The game-state scripts; safe to call more than once.
void registerStateTypes();

}  // namespace kb::game
