// The consent form as a player sees it in the window: a dialog over the dimmed game with its choices.
// (KERBSIDE_SHOT_DIR=folder writes the view there, to look at).
#include <gtest/gtest.h>

#include "packages/consent/consent.hpp"
#include "tests/support/offscreen_window.hpp"
#include "tests/support/sdk_world.hpp"
#include "tests/support/settings_guard.hpp"

namespace kb::consent {
namespace {

TEST(ConsentWindow, DrawsTheFormAsADialogOverTheGame) {
    std::string why;
    auto window = test::openOffscreenWindow("consent", 1280, 720, why);
    if (!window) GTEST_SKIP() << "no OpenGL context from SDL's offscreen driver: " << why;
    {
        test::SettingsGuard<Settings, settings, setSettings> service(
            {.status = 2, .latency = 0, .answer = Settings::Answer::Wait});
        test::SteppedWorld world;
        test::DrawnUi ui(world.w);
        update({}, [](std::optional<Error>) { loadAndShowIfRequired([](std::optional<Error>) {}); });
        world.frames(2);
        ASSERT_TRUE(formOnScreen());
        EXPECT_GT(ui.pixel(640, 300).r, 0.9f) << "the light dialog in the middle";
        EXPECT_LT(ui.pixel(20, 20).r, 0.5f) << "the game around it is dimmed";
        ui.shot("consent-form.png");
    }
    test::closeOffscreenWindow(window);
}

}  // namespace
}  // namespace kb::consent
