#pragma once
// The level selection screen's script. Its class-wide level numbers carry the chosen level from the
// level selection to the mission scenes; they live for the whole run and are never stored.
#include "engine/core/meta.hpp"

namespace kb::game {

class Level_Selection : public Behaviour {
public:
    static void describe(Describer<Level_Selection>& d);

    // The selected city level, counted from 0.
    static int LevelNO;
    // The selected snow level, counted from 0.
    static int LevelNOSnow;
    static int levels;
};

}  // namespace kb::game
