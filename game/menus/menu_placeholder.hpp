#pragma once
// A stand-in for the main menu until that screen is built: its play button leads to the level
// selection as the real menu's will, the snow placeholder's button goes back to the main menu, and page
// buttons switch between the menu, the driver profile and the daily reward.
#include <vector>

#include "engine/core/meta.hpp"

namespace kb::game {

class MenuPlaceholder : public Behaviour {
public:
    static void describe(Describer<MenuPlaceholder>& d);

    ObjectRef Loading;             // the loading panel, shown on the way to the level selection
    std::vector<ObjectRef> Pages;  // 0: the menu; the profile and the daily reward after it

    // Shows the loading panel; 1.5 s later an interstitial request, 3 s after that "Level_selection".
    void Play();
    // Loads the main menu (index 1 of the scene list).
    void BackToMenu();
    // Shows page `index` and hides the others.
    void ShowPage(int index);

    Sequence Playwait();
};

}  // namespace kb::game
