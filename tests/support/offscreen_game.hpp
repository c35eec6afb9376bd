#pragma once
// The whole game in a window on SDL's offscreen driver (no display needed), with frames of 1/60 s as
// a scripted run has, in a data folder of its own. A test is skipped where no offscreen window can be
// made. The software GL driver keeps allocations to the end, so the leak checker is off meanwhile.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "app/game_app.hpp"
#include "engine/platform/log.hpp"
#include "tests/support/driver_leaks.hpp"
#include "tests/support/temp_dir.hpp"

namespace kb::test {

class OffscreenGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        KB_LEAK_CHECK_OFF();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        app::Options o;
        o.headless = false;
        o.dataDir = (dir_.path() / "data").string();
        o.frameStepGiven = true;
        app_ = std::make_unique<app::GameApp>(o);
        std::string why;
        if (!app_->openWindow(why)) GTEST_SKIP() << "no offscreen window here: " << why;
        ASSERT_TRUE(app_->start());
    }
    void TearDown() override {
        app_.reset();
        KB_LEAK_CHECK_ON();
    }

    TempDir dir_{"kerbside-window"};
    std::unique_ptr<app::GameApp> app_;
};

}  // namespace kb::test
