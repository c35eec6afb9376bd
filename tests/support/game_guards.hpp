#pragma once
// The class-wide state the game's scripts keep across scenes (the level handoff, the ads manager's
// instance, the control scheme): a fresh start while the guard lives, and what it found put back when
// it goes, so a test that fails midway leaves no level or manager behind.
#include "game/ads/ads_manager.hpp"
#include "game/state/level_selection.hpp"
#include "tests/support/control_scheme_guard.hpp"

namespace kb::test {

class GameStateGuard {
public:
    GameStateGuard()
        : level_(game::Level_Selection::LevelNO),
          snowLevel_(game::Level_Selection::LevelNOSnow),
          levels_(game::Level_Selection::levels),
          ads_(game::AdsManager::instance) {
        set(0, 0, 0, nullptr);
    }
    ~GameStateGuard() { set(level_, snowLevel_, levels_, ads_); }
    GameStateGuard(const GameStateGuard&) = delete;
    GameStateGuard& operator=(const GameStateGuard&) = delete;

private:
    static void set(int level, int snowLevel, int levels, Ref<game::AdsManager> ads) {
        game::Level_Selection::LevelNO = level;
        game::Level_Selection::LevelNOSnow = snowLevel;
        game::Level_Selection::levels = levels;
        game::AdsManager::instance = ads;
    }

    int level_, snowLevel_, levels_;
    Ref<game::AdsManager> ads_;
    ControlSchemeGuard scheme_;
};

}  // namespace kb::test
