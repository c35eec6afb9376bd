#pragma once
// The level selection screen: a mode panel (city, snow, free mode, back), one grid of level buttons per
// campaign, unlocked from the stored progress, and the loading panel shown while a move is under way.
// Its class-wide level numbers carry the chosen level to the mission scenes; they live for the whole
// run and are never stored. The class is declared here, with the game state, because the missions read
// those numbers; the screen's operations live with the other menus (game/menus/level_selection.cpp).
#include <string>
#include <vector>

#include "engine/core/meta.hpp"

namespace kb {
class Label;
}

namespace kb::game {

class Level_Selection : public Behaviour {
public:
    static void describe(Describer<Level_Selection>& d);
    void start() override;

    ObjectRef ModePanel;
    ObjectRef LevelPanel;   // the city grid
    ObjectRef LevelPanel2;  // the snow grid
    ObjectRef loding;       // the loading panel
    // The selected city level, counted from 0.
    static int LevelNO;
    // The selected snow level, counted from 0.
    static int LevelNOSnow;
    static int levels;
    // Element i is the button of level i; its children are the completed mark, the lock and the
    // current-level mark, in that order.
    std::vector<ObjectRef> LevelButton;
    std::vector<ObjectRef> LevelButtonSnow;
    Ref<Label> Levelcash;
    Ref<Label> ModeCash;

    // Bound to the screen's buttons.
    void SelectLevel(int Level);
    void SelectLevelSnow(int SnowLevel);
    void FreeMode();
    void Carriermode();
    void Snowmode();
    void BackModeToLevel();
    void BackToMain();
    // Opens the cross-promotion link the button gives.
    void BusAd(std::string link);

    // Unlock the city grid up to level `a`, and the snow grid up to level `b`.
    void unlock(int a);
    void Unlock(int b);

    Sequence Level_Selected();
    Sequence Level_SelectedSnow();
    Sequence modeWait();
    Sequence SnowmodeDelay();
    Sequence BackModetoL();
    Sequence BackToMainwait();

private:
    // What a move does once its waits are over; the moves differ only in that and their ad calls.
    enum class Then { City, Snow, CityGrid, SnowGrid, Modes, MainMenu };
    Sequence move(Then then);
};

}  // namespace kb::game
