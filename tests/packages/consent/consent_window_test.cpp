// The consent form as a player sees it in the window: a dialog over the dimmed game with its choices.
// KERBSIDE_SHOT_DIR=folder also writes the view there as a PNG, to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/world.hpp"
#include "engine/render/gl_draw2d.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/ui_system.hpp"
#include "packages/consent/consent.hpp"
#include "tests/support/engine_guards.hpp"
#include "tests/support/offscreen_window.hpp"
#include "tests/support/settings_guard.hpp"

namespace kb::consent {
namespace {

TEST(ConsentWindow, DrawsTheFormAsADialogOverTheGame) {
    std::string why;
    auto window = test::openOffscreenWindow("consent", 1280, 720, why);
    if (!window) GTEST_SKIP() << "no OpenGL context from SDL's offscreen driver: " << why;
    {
        test::QuietLog quiet;
        test::InputGuard input;
        test::SettingsGuard<Settings, settings, setSettings> service(
            {.status = 2, .latency = 0, .answer = Settings::Answer::Wait});
        World w;
        w.clock().setFixedFrameStep(0.1);
        auto& renderer = w.system<RenderSystem>();
        GlDraw2D draw(KERBSIDE_SOURCE_DIR "/assets");
        renderer.setUiPass([&](glm::ivec2 size) {
            draw.begin(size);
            w.system<UiSystem>().draw(draw);
            draw.end();
        });
        update({}, [](std::optional<Error>) { loadAndShowIfRequired([](std::optional<Error>) {}); });
        w.frame(0);
        w.frame(0);
        ASSERT_TRUE(formOnScreen());
        glm::ivec2 size;
        const auto px = renderer.capture(size);
        auto at = [&](int x, int y) {
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) + x) * 4;
            return glm::vec3(px[i], px[i + 1], px[i + 2]) / 255.0f;
        };
        EXPECT_GT(at(640, 300).r, 0.9f) << "the light dialog in the middle";
        EXPECT_LT(at(20, 20).r, 0.5f) << "the game around it is dimmed";
        if (const char* dir = std::getenv("KERBSIDE_SHOT_DIR")) {
            std::string error;
            EXPECT_TRUE(renderer.screenshot(std::filesystem::path(dir) / "consent-form.png", error)) << error;
        }
    }
    test::closeOffscreenWindow(window);
}

}  // namespace
}  // namespace kb::consent
