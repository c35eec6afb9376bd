// The snow mission controller: the snow level set-up with its stronger engine, the intros of levels 0
// and 3 (the first with its boarding), the skip's fast-forward and its end, the "Snow" unlock with its
// pay, and the ways out of a snow level.
#include "game/missions/gameplaysnow004.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "game/state/keys.hpp"
#include "tests/game/missions/snow_world.hpp"

namespace kb::game::test {
namespace {

// ---- level set-up --------------------------------------------------------------------------------

struct SnowSetUpCase {
    int level;
    bool strongEngine;
    bool snowfallHidden;
    bool engineStartHidden;
    int intro;  // -1: none, else the level number whose intro runs
};

const SnowSetUpCase kSnowSetUps[] = {
    {0, false, true, true, 0},    {1, true, false, false, -1},  {2, false, false, false, -1},
    {3, true, false, true, 3},    {4, false, false, false, -1}, {5, false, false, false, -1},
    {6, false, false, false, -1}, {7, false, false, false, -1}, {8, true, false, false, -1},
    {9, true, false, false, -1},
};

TEST(SnowSetUp, EachLevelGetsItsStartPointObjectsAndRow) {
    for (const SnowSetUpCase& row : kSnowSetUps) {
        SCOPED_TRACE("snow level number " + std::to_string(row.level));
        SnowWorld sw(row.level);
        GameplaySnow004& gp = *sw.snow.gp;
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(gp.LEVELS[k]->activeSelf(), k == row.level) << "level root " << k;
        EXPECT_TRUE(samePlace(*sw.snow.bus, *gp.posstions[row.level].get()));
        EXPECT_EQ(gp.LevelNo->text(), std::to_string(row.level + 1));
        EXPECT_EQ(sw.snow.vehicle->engineTorque, row.strongEngine ? 1000 : kSceneTorque);
        EXPECT_EQ(gp.SnowParticale->activeSelf(), !row.snowfallHidden);
        EXPECT_EQ(gp.EngineStart->activeSelf(), !row.engineStartHidden);
        EXPECT_EQ(gp.rcc_cam->activeSelf(), row.intro < 0);
        EXPECT_EQ(gp.Skipbtn->activeSelf(), row.intro == 0);
        EXPECT_EQ(gp.L1cam->activeSelf(), row.intro == 0);
        EXPECT_EQ(gp.L4Cam->activeSelf(), row.intro == 3);
        EXPECT_EQ(sw.w.scheduler().sequencesOf(gp.handle().key()), row.intro < 0 ? 0u : 1u);
        EXPECT_EQ(sw.w.clock().timeScale(), 1);
        EXPECT_EQ(sw.w.clock().targetFrameRate(), 0);
        EXPECT_EQ(gp.SensitivitySlider->value(), 0.6f);
        EXPECT_TRUE(sw.takeLog(LogLevel::Error).empty());
    }
}

TEST(SnowSetUp, TheBusWearsTheStoredLivery) {
    SnowWorld sw(2, false);
    keys::counter.set(4);
    sw.open();
    EXPECT_EQ(sw.snow.gp->b, 4);
    for (Material* m : {sw.material1, sw.material2}) {
        EXPECT_EQ(m->mainTexture(), sw.liveries[4]);
        EXPECT_EQ(m->getTexture("_EmissionMap"), sw.liveries[4]);
    }
}

TEST(SnowSetUp, ALevelNumberOutsideTheLevelsSetsUpTheNearestWithOneErrorLine) {
    const std::vector<std::pair<int, int>> cases = {{10, 9}, {57, 9}, {-2, 0}};
    for (const auto& [selected, played] : cases) {
        SCOPED_TRACE("LevelNOSnow " + std::to_string(selected));
        SnowWorld sw(selected);
        EXPECT_EQ(Level_Selection::LevelNOSnow, played);
        EXPECT_EQ(sw.snow.gp->LevelNo->text(), std::to_string(played + 1));
        EXPECT_TRUE(sw.snow.gp->LEVELS[played]->activeSelf());
        const auto errors = sw.takeLog(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("LevelNOSnow " + std::to_string(selected)), std::string::npos) << errors[0];
    }
}

// ---- intros ----------------------------------------------------------------------------------------

void watchSnowIntro(Timeline& t, SnowWorld& sw) {
    GameplaySnow004* gp = sw.snow.gp;
    Player004Snow* s = sw.snow.stops;
    const std::vector<std::pair<const char*, ObjectRef GameplaySnow004::*>> objects = {
        {"EngineStart", &GameplaySnow004::EngineStart},
        {"Skipbtn", &GameplaySnow004::Skipbtn},
        {"rcc_cam", &GameplaySnow004::rcc_cam},
        {"L1cam", &GameplaySnow004::L1cam},
        {"L1cam2", &GameplaySnow004::L1cam2},
        {"L1Bus", &GameplaySnow004::L1Bus},
        {"L4Cam", &GameplaySnow004::L4Cam},
        {"SnowParticale", &GameplaySnow004::SnowParticale},
    };
    for (const auto& [name, member] : objects) t.watch(name, [gp, member] { return activeOf(gp->*member); });
    t.watch("wheels", [gp] {
        std::string out;
        for (int i = 0; i < 4; ++i) out += gp->L1Bus->child(i)->getComponent<Rotate>()->enabled() ? "T" : "s";
        return out;
    });
    t.watch("PlayerCam", [s] { return activeOf(s->PlayerCam); });
    t.watch("Door.open", [s] { return s->Door->getBool("open") ? "true" : "false"; });
    t.watch("Door.close", [s] { return s->Door->getBool("close") ? "true" : "false"; });
    t.watch("PlayerCam.back", [s] { return flagOf(s->PlayerCam, "back"); });
    for (int i = 0; i < 3; ++i)
        t.watch("L1Char[" + std::to_string(i) + "].walk", [s, i] { return flagOf(s->L1Char[i], "walk"); });
    t.watch("Arrows[0]", [s] { return activeOf(s->Arrows[0]); });
    t.watch("Arrows[6]", [s] { return activeOf(s->Arrows[6]); });
    t.watch("controls", [s] { return activeOf(s->controls); });
}

struct SnowIntroCase {
    const char* name;
    int level;
    std::vector<std::tuple<const char*, const char*, double>> expected;  // name, value, seconds
};

TEST(SnowIntros, EachIntroRunsItsStepsOnTime) {
    const std::vector<SnowIntroCase> cases = {
        {"level 0 with its boarding",
         0,
         {{"EngineStart", "hidden", 0},   {"SnowParticale", "hidden", 0}, {"Skipbtn", "shown", 0},
          {"rcc_cam", "hidden", 0},       {"L1cam", "shown", 0},          {"L1Bus", "shown", 9.5},
          {"L1cam", "hidden", 10},        {"L1cam2", "shown", 10},        {"wheels", "ssss", 25},
          {"L1cam2", "hidden", 30},       {"PlayerCam", "shown", 30},     {"Door.open", "true", 38},
          {"L1Char[0].walk", "true", 40}, {"L1Char[1].walk", "true", 42}, {"L1Char[2].walk", "true", 44},
          {"Skipbtn", "hidden", 45},      {"Door.close", "true", 57},     {"PlayerCam.back", "true", 61},
          {"PlayerCam", "hidden", 65},    {"rcc_cam", "shown", 65},       {"Arrows[0]", "shown", 65},
          {"EngineStart", "shown", 65}}},
        {"level 3",
         3,
         {{"EngineStart", "hidden", 0},
          {"rcc_cam", "hidden", 0},
          {"L4Cam", "shown", 0},
          {"rcc_cam", "shown", 20},
          {"L4Cam", "hidden", 20},
          {"EngineStart", "shown", 20},
          {"Arrows[6]", "shown", 20}}},
        {"no intro on level 5", 5, {}},
    };
    for (const SnowIntroCase& c : cases) {
        SCOPED_TRACE(c.name);
        SnowWorld sw(c.level, false);
        sw.w.loadSceneNow(kSnowScene);
        Timeline t;
        watchSnowIntro(t, sw);
        sw.timeline = &t;
        sw.frames(1);  // the start set-up, and the intro's first step
        const std::uint64_t f0 = sw.frame();
        sw.frames(static_cast<int>(framesOf(70)));

        Changes expected;
        for (const auto& [name, value, seconds] : c.expected)
            expected.push_back({name, value, f0 + framesOf(seconds)});
        sortChanges(expected);
        sortChanges(t.changes);
        EXPECT_EQ(t.changes, expected);
        EXPECT_TRUE(sw.takeLog(LogLevel::Error).empty());
    }
}

// ---- the skip's fast-forward -----------------------------------------------------------------------

TEST(SnowSkip, FastForwardsTheIntroAndItsBoardingUntilTheBoardingEnds) {
    SnowWorld sw(0);
    GameplaySnow004& gp = *sw.snow.gp;
    Timeline t;
    watchSnowIntro(t, sw);
    sw.timeline = &t;
    const std::size_t running = sw.w.scheduler().sequencesOf(gp.handle().key());
    gp.Skip();
    EXPECT_EQ(sw.w.clock().fixedFrameStep(), 0.1);
    EXPECT_EQ(sw.w.scheduler().sequencesOf(gp.handle().key()), running) << "Skip stops nothing";
    EXPECT_TRUE(gp.Skipbtn->activeSelf()) << "and hides nothing";
    sw.frames(700);  // 70 s of game time at a tenth a frame, were it not ended

    const auto cam2 = t.when("L1cam2", "shown");
    const auto stopped = t.when("wheels", "ssss");
    ASSERT_EQ(cam2.size(), 1u);
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0] - cam2[0], 150u) << "the 15 s wait of the second camera";
    const auto boarded = t.when("EngineStart", "shown");
    ASSERT_EQ(boarded.size(), 1u);
    EXPECT_EQ(sw.w.clock().fixedFrameStep(), 0) << "the boarding's end brings back normal time";
    const double before = sw.w.clock().now();
    sw.frames(60);
    EXPECT_NEAR(sw.w.clock().now() - before, 1.0, 1e-6);
}

TEST(SnowSkip, LeavingTheLevelMidSkipLeavesTheNextSceneInNormalTime) {
    const std::vector<std::pair<const char*, void (GameplaySnow004::*)()>> cases = {
        {"Home", &GameplaySnow004::Home},
        {"Restart", &GameplaySnow004::Restart},
        {"Next", &GameplaySnow004::Next},
    };
    for (const auto& [name, operation] : cases) {
        SCOPED_TRACE(name);
        SnowWorld sw(0);
        sw.snow.gp->Skip();
        sw.frames(20);  // 2 s into the intro
        (sw.snow.gp->*operation)();
        sw.frames(45);  // the load comes after 4 s at most: 40 frames at the skip's pace
        ASSERT_EQ(sw.loads.size(), 2u) << "the first load and the way out";
        EXPECT_EQ(sw.w.clock().fixedFrameStep(), 0);
        const double before = sw.w.clock().now();
        sw.frames(60);
        EXPECT_NEAR(sw.w.clock().now() - before, 1.0, 1e-6);
    }
}

// ---- level complete --------------------------------------------------------------------------------

TEST(SnowLevelComplete, StoresSnowNotLevelAndPaysIntoTheSharedTotal) {
    struct Case {
        const char* name;
        int storedSnow;  // -1: absent
        int storedLevel;
        int storedCash;
        int level;
        int expectedSnow;
        int expectedCash;
    };
    const std::vector<Case> cases = {
        {"snow level 4 on a fresh store", -1, -1, -1, 4, 5, 1000},
        {"snow level 4 beside city progress", 2, 6, 2500, 4, 5, 3500},
        {"a replay below the stored snow level", 7, -1, 100, 2, 7, 1100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnowWorld sw(c.level);
        if (c.storedSnow >= 0) keys::Snow.set(c.storedSnow);
        if (c.storedLevel >= 0) keys::Level.set(c.storedLevel);
        if (c.storedCash >= 0) keys::TotalCash.set(c.storedCash);
        GameplaySnow004& gp = *sw.snow.gp;
        sw.takeLog(LogLevel::Info);
        const std::uint64_t f0 = sw.frame();
        sw.snow.stops->startSequence(gp.LevelCompleted003());
        sw.frames(static_cast<int>(framesOf(4)) - 1);
        EXPECT_FALSE(gp.Level_passed->activeSelf());
        Calls calls = runLogged(sw, static_cast<int>(framesOf(1.5)));
        EXPECT_TRUE(gp.Level_passed->activeSelf());
        EXPECT_EQ(gp.completeTextcash->text(), std::to_string(c.expectedCash));
        EXPECT_EQ(sw.w.masterVolume(), 0);
        EXPECT_EQ(calls, (Calls{{"showAdMobBannerTopLeft", f0 + framesOf(5)},
                                {"showAdmobInterstitial", f0 + framesOf(5)}}));
        EXPECT_EQ(keys::Snow.get(), c.expectedSnow);
        EXPECT_EQ(keys::TotalCash.get(), c.expectedCash);
        EXPECT_EQ(sw.store.hasKey("Level"), c.storedLevel >= 0);
        EXPECT_EQ(keys::Level.get(), std::max(c.storedLevel, 0)) << "city progress is untouched";
    }
}

// ---- leaving the level -----------------------------------------------------------------------------

TEST(SnowLeaving, NextRestartAndHomeLoadTheirSceneAndHomePlaysTheMusic) {
    struct Case {
        const char* name;
        int level;
        void (GameplaySnow004::*operation)();
        int levelAfter;
        int scene;
        double loadAt;  // seconds after the press
    };
    const std::vector<Case> cases = {
        {"Restart", 3, &GameplaySnow004::Restart, 3, kSnowScene, 4},
        {"Home", 3, &GameplaySnow004::Home, 3, kMainMenu, 1 + 1.0 / 60},
        {"Next", 3, &GameplaySnow004::Next, 4, kSnowScene, 4},
        {"Next on the last level", 9, &GameplaySnow004::Next, 10, kMainMenu, 1 + 1.0 / 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnowWorld sw(c.level);
        Level_Selection::LevelNO = 2;
        sw.music->stop();
        GameplaySnow004& gp = *sw.snow.gp;
        sw.loads.clear();
        const std::uint64_t f0 = sw.frame();
        (gp.*c.operation)();
        EXPECT_TRUE(gp.Loading->activeSelf());
        EXPECT_EQ(Level_Selection::LevelNOSnow, c.levelAfter);
        sw.frames(static_cast<int>(framesOf(c.loadAt)) + 1);
        ASSERT_EQ(sw.loads.size(), 1u);
        EXPECT_EQ(sw.loads[0], std::make_pair(c.scene, f0 + framesOf(c.loadAt)));
        EXPECT_EQ(sw.music->isPlaying(), c.scene == kMainMenu) << "home plays the tagged music";
        EXPECT_EQ(Level_Selection::LevelNO, 2) << "the city level is not the snow's";
        if (c.scene == kSnowScene) {
            EXPECT_EQ(sw.snow.gp->LevelNo->text(), std::to_string(c.levelAfter + 1));
        }
        EXPECT_TRUE(sw.store.all().empty()) << "leaving stores nothing";
    }
}

}  // namespace
}  // namespace kb::game::test
