// The ads as a player sees them in the window: a banner at its corner over the game, a full-screen
// ad over everything (KERBSIDE_SHOT_DIR=folder writes each view there, to look at).
#include <gtest/gtest.h>

#include "packages/adnet/adnet.hpp"
#include "tests/support/offscreen_window.hpp"
#include "tests/support/sdk_world.hpp"
#include "tests/support/settings_guard.hpp"

namespace kb::adnet {
namespace {

// Both ads are loaded first, so the banner can be checked alone before the interstitial is shown
// over it in the same world.
TEST(AdNetworkWindow, DrawsABannerAtItsCornerAndAFullScreenAdOverAll) {
    std::string why;
    auto window = test::openOffscreenWindow("ads", 1280, 720, why);
    if (!window) GTEST_SKIP() << "no OpenGL context from SDL's offscreen driver: " << why;
    {
        test::SettingsGuard<Settings, settings, setSettings> net({.latency = 0, .autoClose = 0});
        test::SteppedWorld world;
        test::DrawnUi ui(world.w);
        auto near = [](glm::vec3 a, glm::vec3 b) {
            // All three channels must lie within 0.04, about 10 steps of 255, which keeps the pale
            // banner fill and the dark cover far apart.
            return glm::all(glm::lessThan(glm::abs(a - b), glm::vec3(0.04f)));
        };
        const glm::vec3 bannerFill(0.97f, 0.96f, 0.90f), cover(0.06f, 0.07f, 0.10f);

        BannerView banner("ca-app-pub-3940256099942544/6300978111", standardBanner(), Position::TopRight);
        banner.load({});
        std::shared_ptr<InterstitialAd> ad;
        InterstitialAd::load("ca-app-pub-3940256099942544/1033173712", {}, [&](auto a, auto) { ad = a; });
        world.frames(1);
        ASSERT_TRUE(ad);
        // The window is 1280 wide, so x 1270 is 10 pixels from the right edge; 630, at the same
        // height, must miss the banner.
        EXPECT_TRUE(near(ui.pixel(1270, 90), bannerFill)) << "inside the banner's corner at the top right";
        EXPECT_FALSE(near(ui.pixel(630, 90), bannerFill)) << "left of it";
        ui.shot("adnet-banner.png");

        ad->show();
        EXPECT_TRUE(near(ui.pixel(20, 700), cover)) << "the ad covers the game";
        // This pixel held the banner's fill before show(), so it proves the drawing order too.
        EXPECT_TRUE(near(ui.pixel(1270, 90), cover)) << "and the banner";
        ui.shot("adnet-interstitial.png");
        world.seconds(3);
        ui.shot("adnet-interstitial-close.png");
        ad->destroy();
    }
    // The inner block has ended, so the ads, the UI and the world are gone before their window
    // closes.
    test::closeOffscreenWindow(window);
}

}  // namespace
}  // namespace kb::adnet
