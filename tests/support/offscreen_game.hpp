#pragma once
// The whole game in a window on SDL's offscreen driver (no display needed), with frames of 1/60 s as
// a scripted run has, in a data folder of its own. A test is skipped where no offscreen window can be
// made. The software GL driver keeps allocations to the end, so the leak checker is off meanwhile. The
// process-wide state the run changes is put back as it was when the test ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/game_app.hpp"
#include "tests/support/driver_leaks.hpp"
#include "tests/support/engine_guards.hpp"
#include "tests/support/game_guards.hpp"
#include "tests/support/temp_dir.hpp"

namespace kb::test {

class OffscreenGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::Options o;
        o.headless = false;
        o.dataDir = (dir_.path() / "data").string();
        o.frameStepGiven = true;
        o.adnet.autoClose = 3;  // as in a scripted run: a full-screen ad closes by itself
        app_ = std::make_unique<app::GameApp>(o);
        std::string why;
        if (!app_->openWindow(why)) GTEST_SKIP() << "no offscreen window here: " << why;
        ASSERT_TRUE(app_->start());
    }
    TempDir dir_{"kerbside-window"};
    LeakCheckOff leakCheckOff_;
    EnvVar videoDriver_{"SDL_VIDEODRIVER", "offscreen"};
    EnvVar audioDriver_{"SDL_AUDIODRIVER", "dummy"};
    EngineStateGuard engineState_;
    GameStateGuard gameState_;
    std::unique_ptr<app::GameApp> app_;  // goes first, while the guards still hold
};

}  // namespace kb::test
