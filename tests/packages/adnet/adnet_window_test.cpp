// The ads as a player sees them in the window: a banner at its corner over the game, a full-screen
// ad over everything. KERBSIDE_SHOT_DIR=folder also writes each view there as a PNG, to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/world.hpp"
#include "engine/render/gl_draw2d.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/ui_system.hpp"
#include "packages/adnet/adnet.hpp"
#include "tests/support/engine_guards.hpp"
#include "tests/support/offscreen_window.hpp"
#include "tests/support/settings_guard.hpp"

namespace kb::adnet {
namespace {

TEST(AdNetworkWindow, DrawsABannerAtItsCornerAndAFullScreenAdOverAll) {
    std::string why;
    auto window = test::openOffscreenWindow("ads", 1280, 720, why);
    if (!window) GTEST_SKIP() << "no OpenGL context from SDL's offscreen driver: " << why;
    {
        test::QuietLog quiet;
        test::InputGuard input;
        test::SettingsGuard<Settings, settings, setSettings> net({.latency = 0, .autoClose = 0});
        World w;
        w.clock().setFixedFrameStep(0.1);
        auto& renderer = w.system<RenderSystem>();
        GlDraw2D draw(KERBSIDE_SOURCE_DIR "/assets");
        renderer.setUiPass([&](glm::ivec2 size) {
            draw.begin(size);
            w.system<UiSystem>().draw(draw);
            draw.end();
        });
        auto colourAt = [&](int x, int y) {
            glm::ivec2 size;
            const auto px = renderer.capture(size);
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) + x) * 4;
            return glm::vec3(px[i], px[i + 1], px[i + 2]) / 255.0f;
        };
        auto shot = [&](const char* name) {
            if (const char* dir = std::getenv("KERBSIDE_SHOT_DIR")) {
                std::string error;
                EXPECT_TRUE(renderer.screenshot(std::filesystem::path(dir) / name, error)) << error;
            }
        };
        auto near = [](glm::vec3 a, glm::vec3 b) {
            return glm::all(glm::lessThan(glm::abs(a - b), glm::vec3(0.04f)));
        };
        const glm::vec3 bannerFill(0.97f, 0.96f, 0.90f), cover(0.06f, 0.07f, 0.10f);

        BannerView banner("ca-app-pub-3940256099942544/6300978111", standardBanner(), Position::TopRight);
        banner.load({});
        std::shared_ptr<InterstitialAd> ad;
        InterstitialAd::load("ca-app-pub-3940256099942544/1033173712", {}, [&](auto a, auto) { ad = a; });
        w.frame(0);
        ASSERT_TRUE(ad);
        EXPECT_TRUE(near(colourAt(1270, 90), bannerFill)) << "inside the banner's corner at the top right";
        EXPECT_FALSE(near(colourAt(630, 90), bannerFill)) << "left of it";
        shot("adnet-banner.png");

        ad->show();
        EXPECT_TRUE(near(colourAt(20, 700), cover)) << "the ad covers the game";
        EXPECT_TRUE(near(colourAt(1270, 90), cover)) << "and the banner";
        shot("adnet-interstitial.png");
        for (int i = 0; i < 30; ++i) w.frame(0);
        shot("adnet-interstitial-close.png");
        ad->destroy();
    }
    test::closeOffscreenWindow(window);
}

}  // namespace
}  // namespace kb::adnet
