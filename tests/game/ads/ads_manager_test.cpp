// The ads manager: one instance across scenes, and each screen call logged and returning at once.
#include "game/ads/ads_manager.hpp"

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "game/missions/register.hpp"
#include "tests/game/ads/ads_world.hpp"
#include "tests/support/engine_guards.hpp"
#include "tests/support/game_guards.hpp"
#include "tests/support/sdk_lines.hpp"

namespace kb::game {
namespace {

// A two-scene world in which each scene build adds its own AdsManager, so loading the second scene
// while the first manager survives gives two of them. The guards are declared before the World, so
// they are in place before it is built and are released after it is gone.
struct InstanceWorld {
    kb::test::QuietLog quietLog;
    kb::test::GameStateGuard gameState;
    World w;
    std::size_t cursor;
    InstanceWorld() {
        registerGameTypes();
        w.clock().setFixedFrameStep(1.0 / 60);
        w.setSceneList({"Start", "MainMenu"});
        w.setSceneBuilder([](World& world, int index) {
            world.beginBuild(index);
            world.addComponent<AdsManager>(world.createObject("AdsManager"));
            world.commitBuild();
            return true;
        });
        cursor = Log::total();
    }
    // Finds a manager by the scene its object belongs to, or gives null. A manager marked to
    // survive scene loads reports scene -1, so it is not found under the scene that built it.
    AdsManager* managerIn(int scene) {
        for (AdsManager* m : w.componentsOf<AdsManager>())
            if (m->object()->scene() == scene) return m;
        return nullptr;
    }
};

TEST(AdsManagerInstance, TheFirstManagerStaysAndALaterOneRemovesItself) {
    InstanceWorld aw;
    aw.w.loadSceneNow(0);
    aw.w.frame(0);
    ASSERT_TRUE(AdsManager::instance);
    Ref<AdsManager> first = AdsManager::instance;
    EXPECT_TRUE(first->object()->persistent());

    aw.w.loadScene(1);  // brings a second manager
    aw.w.frame(0);
    AdsManager* second = aw.managerIn(1);
    ASSERT_NE(second, nullptr);
    // The raw pointer cannot be used once the manager is destroyed, so a Ref is taken now; it
    // reads as false after the object has gone.
    Ref<AdsManager> secondRef(second);
    aw.w.frame(0);  // its start hook runs, and its object goes at the end of the frame
    EXPECT_FALSE(secondRef);
    EXPECT_TRUE(first);
    EXPECT_EQ(AdsManager::instance, first);
}

// The instance is a Ref as well, so destroying its object empties it, and the next manager to
// start finds the place free.
TEST(AdsManagerInstance, AManagerTakesOverWhenTheOldOneIsGone) {
    InstanceWorld aw;
    aw.w.loadSceneNow(0);
    aw.w.frame(0);
    Ref<AdsManager> first = AdsManager::instance;
    aw.w.destroy(first->object());
    aw.w.frame(0);
    EXPECT_FALSE(AdsManager::instance);
    aw.w.loadScene(1);
    // Two frames are needed: the first carries out the requested load, the second runs the new
    // manager's start hook.
    aw.w.frame(0);
    aw.w.frame(0);
    ASSERT_TRUE(AdsManager::instance);
    EXPECT_EQ(AdsManager::instance->object()->scene(), -1) << "marked to survive scene loads";
}

// What every screen relies on: each call returns in the same frame, writes its name, and leaves the
// time scale and the volume alone, also while a full-screen ad covers the game.
TEST(AdsManagerCalls, EachReturnsAtOnceAndWritesItsNameAlsoUnderAFullScreenAd) {
    for (bool covered : {false, true}) {
        SCOPED_TRACE(covered ? "an interstitial on screen" : "nothing on screen");
        test::AdsWorld aw;
        aw.configure = [](AdsManager& m) { m.admobInterstitialIds = {"i0"}; };
        AdsManager& m = aw.launch();
        if (covered) {
            m.loadAdMobInterstital0();
            aw.settle();
            m.showAdmobInterstitial();
            aw.run(0.1);
            ASSERT_TRUE(adnet::fullScreenOnScreen());
        }
        // Values other than 0 and 1, so a call that paused, muted or reset the game would be
        // noticed.
        aw.w.clock().setTimeScale(0.5);
        aw.w.setMasterVolume(0.3f);
        const auto frame = aw.w.clock().frame();
        for (const char* op : {"showAdmobInterstitial", "showAdMobBannerTopLeft", "showAdMobBannerTopRight",
                               "hideAdmobTopLeftBanner", "hideAdmobTopRightBanner"}) {
            SCOPED_TRACE(op);
            // Moves the cursor to the end of the log, so the lines gathered below belong to this
            // call alone.
            aw.forget();
            ASSERT_TRUE(callOperation(m, op)) << "bound by name, as buttons call it";
            std::vector<std::string> own;
            for (const LogLine& l : Log::takeSince(aw.cursor))
                if (!test::sdkLogLine(l.text)) own.push_back(l.text);
            EXPECT_EQ(own, std::vector<std::string>{op});
            EXPECT_EQ(aw.w.clock().timeScale(), 0.5);
            EXPECT_FLOAT_EQ(aw.w.masterVolume(), 0.3f);
        }
        EXPECT_EQ(aw.w.clock().frame(), frame);
        // In the covered round showAdmobInterstitial is called again while the first ad is up, and
        // it must not put a second on top.
        EXPECT_LE(adnet::stats().maxFullScreenOnScreen, 1);
    }
}

}  // namespace
}  // namespace kb::game
