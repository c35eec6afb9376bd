#pragma once
// A stand-in for the main menu and the level selection until those screens are built: one button that
// starts city level 0, and one that goes back to the main menu.
#include "engine/core/meta.hpp"

namespace kb::game {

class MenuPlaceholder : public Behaviour {
public:
    static void describe(Describer<MenuPlaceholder>& d);

    // Selects city level 0 and loads "GamePlay".
    void PlayCity();
    // Loads the main menu (index 1 of the scene list).
    void BackToMenu();
};

// Registers MenuPlaceholder; safe to call more than once.
void registerMenuPlaceholderTypes();

}  // namespace kb::game
