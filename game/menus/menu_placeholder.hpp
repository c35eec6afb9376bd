#pragma once
// A stand-in for the main menu and the level selection until those screens are built: one button that
// starts city level 0, one that goes back to the main menu, and page buttons that switch between the
// menu, the driver profile and the daily reward.
#include <vector>

#include "engine/core/meta.hpp"

namespace kb::game {

class MenuPlaceholder : public Behaviour {
public:
    static void describe(Describer<MenuPlaceholder>& d);

    std::vector<ObjectRef> Pages;  // 0: the menu; the profile and the daily reward after it

    // Selects city level 0 and loads "GamePlay".
    void PlayCity();
    // Loads the main menu (index 1 of the scene list).
    void BackToMenu();
    // Shows page `index` and hides the others.
    void ShowPage(int index);
};

// Registers MenuPlaceholder; safe to call more than once.
void registerMenuPlaceholderTypes();

}  // namespace kb::game
