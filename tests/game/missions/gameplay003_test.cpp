// The city mission controller: level set-up, both intros with and without Skip, pause and resume, the
// level-complete payment and unlock, and the ways out of a level (Next, Restart, Home).
#include "game/missions/gameplay003.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "game/state/keys.hpp"
#include "tests/game/missions/city_world.hpp"

namespace kb::game::test {
namespace {

// ---- level set-up --------------------------------------------------------------------------------

struct SetUpRow {
    int level;
    bool rain;
    bool buildingsHidden;
    bool l7Hidden;
    int intro;  // -1: none
};

const SetUpRow kSetUps[] = {
    {0, false, false, false, 0}, {1, false, false, true, 1},   {2, true, true, false, -1},
    {3, false, true, false, -1}, {4, true, false, false, -1},  {5, false, false, false, -1},
    {6, true, false, false, -1}, {7, false, false, false, -1}, {8, true, false, false, -1},
    {9, true, false, true, -1},
};

TEST(CitySetUp, EachLevelGetsItsStartPointObjectsAndRow) {
    for (const SetUpRow& row : kSetUps) {
        SCOPED_TRACE("level number " + std::to_string(row.level));
        CityWorld cw(row.level);
        Gameplay003& gp = *cw.city.gp;
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(gp.LEVELS[k]->activeSelf(), k == row.level) << "level root " << k;
        EXPECT_TRUE(samePlace(*cw.city.bus, *gp.posstions[row.level].get()));
        EXPECT_EQ(gp.LevelNo->text(), std::to_string(row.level + 1));
        EXPECT_EQ(gp.Rain->activeSelf(), row.rain);
        EXPECT_EQ(gp.BuldingL3->activeSelf(), !row.buildingsHidden);
        EXPECT_EQ(gp.BuldingL32->activeSelf(), !row.buildingsHidden);
        EXPECT_EQ(gp.L7Obj->activeSelf(), !row.l7Hidden);
        EXPECT_EQ(gp.Skipbtn->activeSelf(), row.intro >= 0);
        EXPECT_EQ(gp.EngineStart->activeSelf(), row.intro < 0);
        EXPECT_EQ(gp.L1camPic->activeSelf(), row.intro == 0);
        EXPECT_EQ(gp.L7Cam1->activeSelf(), row.intro == 1);
        EXPECT_EQ(gp.rcc_cam->activeSelf(), row.intro != 0);
        EXPECT_EQ(cw.w.scheduler().sequencesOf(gp.handle().key()), row.intro >= 0 ? 1u : 0u);

        EXPECT_EQ(cw.w.clock().timeScale(), 1);
        EXPECT_EQ(cw.w.clock().targetFrameRate(), 0);
        EXPECT_EQ(cw.w.masterVolume(), 1);
        EXPECT_FLOAT_EQ(gp.SensitivitySlider->value(), 0.7f);
        EXPECT_EQ(cw.takeLog(LogLevel::Info), std::vector<std::string>{"hideAdmobTopLeftBanner"});
        EXPECT_TRUE(cw.takeLog(LogLevel::Error).empty());
    }
}

TEST(CitySetUp, TheBusWearsTheStoredLivery) {
    for (int stored : {-1, 0, 4, 6}) {
        SCOPED_TRACE("stored counter " + std::to_string(stored));
        CityWorld cw(5, false);
        if (stored >= 0) keys::counter.set(stored);
        cw.w.loadSceneNow(kGamePlay);
        cw.frames(1);
        Texture* expected = cw.liveries[std::max(stored, 0)];
        for (Material* m : {cw.material1, cw.material2}) {
            EXPECT_EQ(m->mainTexture(), expected);
            EXPECT_EQ(m->getTexture("_EmissionMap"), expected);
        }
    }
}

// ---- data outside the scene's arrays ---------------------------------------------------------------

TEST(CitySetUp, ALevelNumberOutsideTheLevelsSetsUpTheNearestLevel) {
    const std::vector<std::pair<int, int>> cases = {{10, 9}, {57, 9}, {-1, 0}};
    for (const auto& [selected, played] : cases) {
        SCOPED_TRACE("LevelNO " + std::to_string(selected));
        CityWorld cw(selected);
        Gameplay003& gp = *cw.city.gp;
        EXPECT_EQ(Level_Selection::LevelNO, played);
        EXPECT_TRUE(gp.LEVELS[played]->activeSelf());
        EXPECT_TRUE(samePlace(*cw.city.bus, *gp.posstions[played].get()));
        EXPECT_EQ(gp.LevelNo->text(), std::to_string(played + 1));
        auto errors = cw.takeLog(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("LevelNO " + std::to_string(selected)), std::string::npos) << errors[0];
    }
}

TEST(CitySetUp, AnIndexTheSceneDoesNotCoverIsReportedAndTheRestGoesOn) {
    struct Case {
        const char* name;
        int level;
        int livery;
        std::function<void(Gameplay003&)> cut;
        double runSeconds;
        const char* error;
        std::function<void(CityWorld&)> check;
    };
    const std::vector<Case> cases = {
        {"a livery past the textures", 5, 6, [](Gameplay003& gp) { gp.BusTextures.resize(6); }, 0,
         "Gameplay003.BusTextures[6]",
         [](CityWorld& cw) {
             EXPECT_EQ(cw.material1->mainTexture(), nullptr);
             EXPECT_EQ(cw.city.gp->LevelNo->text(), "6");
         }},
        {"a level without a start point", 7, 0, [](Gameplay003& gp) { gp.posstions.resize(5); }, 0,
         "Gameplay003.posstions[7]",
         [](CityWorld& cw) {
             EXPECT_EQ(cw.city.bus->position(), glm::vec3(500, 0, 500));
             EXPECT_TRUE(cw.city.gp->LEVELS[7]->activeSelf());
         }},
        {"an intro without its second camera mark", 0, 0, [](Gameplay003& gp) { gp.L1CamPos.resize(1); }, 25,
         "Gameplay003.L1CamPos[2]",
         [](CityWorld& cw) { EXPECT_TRUE(cw.city.gp->EngineStart->activeSelf()); }},
        {"an intro with four wheels", 1, 0, [](Gameplay003& gp) { gp.tyres.resize(4); }, 43,
         "Gameplay003.tyres[4]", [](CityWorld& cw) { EXPECT_TRUE(cw.city.gp->EngineStart->activeSelf()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CityWorld cw(c.level, false);
        keys::counter.set(c.livery);
        cw.beforeCommit = [&](World&, int) { c.cut(*cw.city.gp); };
        cw.w.loadSceneNow(kGamePlay);
        cw.frames(1 + static_cast<int>(framesOf(c.runSeconds)));
        auto errors = cw.takeLog(LogLevel::Error);
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.front().find(c.error), std::string::npos) << errors.front();
        c.check(cw);
    }
}

// ---- intros ----------------------------------------------------------------------------------------

void watchIntro(Timeline& t, CityWorld& cw) {
    Gameplay003* gp = cw.city.gp;
    const std::vector<std::pair<const char*, ObjectRef Gameplay003::*>> objects = {
        {"EngineStart", &Gameplay003::EngineStart},
        {"Skipbtn", &Gameplay003::Skipbtn},
        {"rcc_cam", &Gameplay003::rcc_cam},
        {"L1camPic", &Gameplay003::L1camPic},
        {"L1cam", &Gameplay003::L1cam},
        {"Blackpanel", &Gameplay003::Blackpanel},
        {"Pic", &Gameplay003::Pic},
        {"L7Cam1", &Gameplay003::L7Cam1},
        {"L7Cam2", &Gameplay003::L7Cam2},
        {"Bus1", &Gameplay003::Bus1},
        {"Bus2", &Gameplay003::Bus2},
        {"L7Obj", &Gameplay003::L7Obj},
    };
    for (const auto& [name, member] : objects) t.watch(name, [gp, member] { return activeOf(gp->*member); });
    t.watch("L1cam@", [gp] {
        for (int i : {0, 2})
            if (samePlace(*gp->L1cam.get(), *gp->L1CamPos[i].get())) return "mark" + std::to_string(i);
        return std::string("elsewhere");
    });
    for (int i = 0; i < 6; ++i)
        t.watch("tyres[" + std::to_string(i) + "]",
                [gp, i] { return gp->tyres[i]->getComponent<Rotate>()->enabled() ? "turning" : "stopped"; });
}

struct IntroCase {
    const char* name;
    int level;
    double skipAt;  // < 0: no skip
    std::vector<std::tuple<const char*, const char*, double>> expected;
};

TEST(CityIntros, RunTheirStepsOnTimeAndSkipEndsThemAtOnce) {
    const std::vector<IntroCase> cases = {
        {"level 0 to its end",
         0,
         -1,
         {{"EngineStart", "hidden", 0},
          {"Skipbtn", "shown", 0},
          {"rcc_cam", "hidden", 0},
          {"L1camPic", "shown", 0},
          {"L1camPic", "hidden", 12},
          {"L1cam", "shown", 12},
          {"L1cam@", "mark0", 12},
          {"Blackpanel", "shown", 17},
          {"L1cam@", "mark2", 18.5},
          {"Blackpanel", "hidden", 19.5},
          {"rcc_cam", "shown", 24.5},
          {"L1cam", "hidden", 24.5},
          {"EngineStart", "shown", 24.5},
          {"Pic", "hidden", 24.5},
          {"Skipbtn", "hidden", 24.5}}},
        {"level 0 skipped during the black cut",
         0,
         18,
         {{"EngineStart", "hidden", 0},
          {"Skipbtn", "shown", 0},
          {"rcc_cam", "hidden", 0},
          {"L1camPic", "shown", 0},
          {"L1camPic", "hidden", 12},
          {"L1cam", "shown", 12},
          {"L1cam@", "mark0", 12},
          {"Blackpanel", "shown", 17},
          {"L1cam", "hidden", 18},
          {"Blackpanel", "hidden", 18},
          {"Skipbtn", "hidden", 18},
          {"rcc_cam", "shown", 18},
          {"EngineStart", "shown", 18},
          {"Pic", "hidden", 18}}},
        {"level 0 skipped at once",
         0,
         0,
         {{"EngineStart", "hidden", 0},
          {"Skipbtn", "shown", 0},
          {"rcc_cam", "hidden", 0},
          {"L1camPic", "shown", 0},
          {"L1camPic", "hidden", 0},
          {"Skipbtn", "hidden", 0},
          {"rcc_cam", "shown", 0},
          {"EngineStart", "shown", 0},
          {"Pic", "hidden", 0}}},
        {"level 1 to its end",
         1,
         -1,
         {{"Skipbtn", "shown", 0},
          {"EngineStart", "hidden", 0},
          {"L7Obj", "hidden", 0},
          {"L7Cam1", "shown", 0},
          {"L7Cam1", "hidden", 12},
          {"L7Cam2", "shown", 12},
          {"tyres[0]", "stopped", 34},
          {"tyres[1]", "stopped", 34},
          {"tyres[2]", "stopped", 34},
          {"tyres[3]", "stopped", 34},
          {"tyres[4]", "stopped", 34},
          {"tyres[5]", "stopped", 34},
          {"L7Cam2", "hidden", 42},
          {"Skipbtn", "hidden", 42},
          {"EngineStart", "shown", 42},
          {"Bus1", "hidden", 42},
          {"Bus2", "hidden", 42}}},
        {"level 1 skipped on the second camera",
         1,
         20,
         {{"Skipbtn", "shown", 0},
          {"EngineStart", "hidden", 0},
          {"L7Obj", "hidden", 0},
          {"L7Cam1", "shown", 0},
          {"L7Cam1", "hidden", 12},
          {"L7Cam2", "shown", 12},
          {"L7Cam2", "hidden", 20},
          {"Skipbtn", "hidden", 20},
          {"EngineStart", "shown", 20},
          {"Bus1", "hidden", 20},
          {"Bus2", "hidden", 20}}},
        {"Skip on a level without an intro changes nothing", 4, 3, {}},
    };
    for (const IntroCase& c : cases) {
        SCOPED_TRACE(c.name);
        CityWorld cw(c.level, false);
        cw.w.loadSceneNow(kGamePlay);
        Timeline t;
        watchIntro(t, cw);
        cw.timeline = &t;
        cw.frames(1);  // the start set-up, and the intro's first step
        const std::uint64_t f0 = cw.frame();
        if (c.skipAt >= 0) {
            cw.frames(static_cast<int>(framesOf(c.skipAt)));
            cw.city.gp->Skip();
            t.sample(cw.frame());
        }
        cw.frames(static_cast<int>(framesOf(50)) - static_cast<int>(cw.frame() - f0));

        Changes expected;
        for (const auto& [name, value, seconds] : c.expected)
            expected.push_back({name, value, f0 + framesOf(seconds)});
        sortChanges(expected);
        sortChanges(t.changes);
        EXPECT_EQ(t.changes, expected);
    }
}

TEST(CityIntros, WheelsTurnTenDegreesAFrameUntilStopped) {
    CityWorld cw(1);
    Object& wheel = *cw.city.gp->tyres[0].get();
    const glm::quat before = wheel.rotation();
    cw.frames(9);
    const glm::quat turned = glm::inverse(before) * wheel.rotation();
    EXPECT_NEAR(glm::degrees(glm::angle(turned)), 90, 1e-3);
    EXPECT_NEAR(std::abs(glm::axis(turned).x), 1, 1e-4);
    wheel.getComponent<Rotate>()->setEnabled(false);
    const glm::quat stopped = wheel.rotation();
    cw.frames(5);
    EXPECT_EQ(wheel.rotation(), stopped);
}

TEST(CityIntros, PauseFreezesAnIntroAndResumeLetsItGoOn) {
    CityWorld cw(0);
    Gameplay003& gp = *cw.city.gp;
    const std::uint64_t f0 = cw.frame();
    cw.frames(static_cast<int>(framesOf(10)));
    cw.takeLog(LogLevel::Info);
    gp.Pause();
    EXPECT_EQ(cw.w.clock().timeScale(), 0);
    EXPECT_EQ(cw.w.masterVolume(), 0);
    EXPECT_EQ(cw.takeLog(LogLevel::Info),
              (std::vector<std::string>{"showAdMobBannerTopLeft", "showAdmobInterstitial"}));
    cw.frames(600);
    EXPECT_TRUE(gp.L1camPic->activeSelf()) << "the 12 s step has not come";
    gp.Resume();
    EXPECT_EQ(cw.w.clock().timeScale(), 1);
    EXPECT_EQ(cw.w.masterVolume(), 1);
    EXPECT_EQ(cw.takeLog(LogLevel::Info), std::vector<std::string>{"hideAdmobTopLeftBanner"});
    Timeline t;
    t.watch("L1camPic", [&gp] { return activeOf(gp.L1camPic); });
    t.watch("EngineStart", [&gp] { return activeOf(gp.EngineStart); });
    cw.timeline = &t;
    cw.frames(static_cast<int>(framesOf(20)));
    EXPECT_EQ(t.when("L1camPic", "hidden"), std::vector<std::uint64_t>{f0 + framesOf(12) + 600});
    EXPECT_EQ(t.when("EngineStart", "shown"), std::vector<std::uint64_t>{f0 + framesOf(24.5) + 600});
}

// ---- level complete --------------------------------------------------------------------------------

TEST(CityLevelComplete, PaysEveryTimeAndNeverLowersTheUnlock) {
    struct Case {
        const char* name;
        int storedLevel;  // -1: absent
        int storedCash;   // -1: absent
        int level;
        int completions;
        int expectedLevel;
        int expectedCash;
    };
    const std::vector<Case> cases = {
        {"fresh store", -1, -1, 0, 1, 1, 1000},
        {"level 4 with 2500 cash", 4, 2500, 4, 1, 5, 3500},
        {"a replay below the stored level", 7, 100, 2, 1, 7, 1100},
        {"the same level twice", -1, -1, 3, 2, 4, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CityWorld cw(c.level);
        if (c.storedLevel >= 0) keys::Level.set(c.storedLevel);
        if (c.storedCash >= 0) keys::TotalCash.set(c.storedCash);
        Gameplay003& gp = *cw.city.gp;
        cw.takeLog(LogLevel::Info);
        for (int run = 0; run < c.completions; ++run) {
            const int cashBefore = keys::TotalCash.get();
            const std::uint64_t f0 = cw.frame();
            // As the last drop-off does: on the stop handler, so the controller's Skip cannot stop it.
            cw.city.stops->startSequence(gp.LevelCompleted003());
            cw.frames(60);
            gp.Skip();
            cw.frames(static_cast<int>(framesOf(3)) - 1);
            EXPECT_EQ(keys::TotalCash.get(), cashBefore) << "nothing is paid before 4 s";
            EXPECT_FALSE(gp.Level_passed->activeSelf());
            Calls calls = runLogged(cw, static_cast<int>(framesOf(1.5)));
            EXPECT_TRUE(gp.Level_passed->activeSelf());
            EXPECT_EQ(gp.completeTextcash->text(), std::to_string(keys::TotalCash.get()));
            EXPECT_EQ(cw.w.masterVolume(), 0);
            EXPECT_EQ(calls, (Calls{{"showAdMobBannerTopLeft", f0 + framesOf(5)},
                                    {"showAdmobInterstitial", f0 + framesOf(5)}}));
            gp.Level_passed->setActive(false);
        }
        EXPECT_EQ(keys::Level.get(), c.expectedLevel);
        EXPECT_EQ(keys::TotalCash.get(), c.expectedCash);
        EXPECT_FALSE(cw.store.hasKey("Snow"));
    }
}

// ---- leaving the level -----------------------------------------------------------------------------

TEST(CityLeaving, NextRestartAndHomeWaitThenLoadTheirScene) {
    struct Case {
        const char* name;
        int level;
        void (Gameplay003::*operation)();
        bool paused;
        int levelAfter;
        int scene;
        double loadAt;  // seconds after the press
    };
    const std::vector<Case> cases = {
        {"Restart", 3, &Gameplay003::Restart, false, 3, kGamePlay, 4},
        {"Restart while paused", 3, &Gameplay003::Restart, true, 3, kGamePlay, 4},
        {"Home", 3, &Gameplay003::Home, false, 3, kMainMenu, 1 + 1.0 / 60},
        {"Home while paused", 6, &Gameplay003::Home, true, 6, kMainMenu, 1 + 1.0 / 60},
        {"Next", 3, &Gameplay003::Next, false, 4, kGamePlay, 4},
        {"Next on the last level", 9, &Gameplay003::Next, false, 10, kMainMenu, 1 + 1.0 / 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CityWorld cw(c.level);
        Gameplay003& gp = *cw.city.gp;
        if (c.paused) gp.Pause();
        cw.takeLog(LogLevel::Info);
        cw.loads.clear();
        const std::uint64_t f0 = cw.frame();
        (gp.*c.operation)();
        EXPECT_EQ(cw.w.clock().timeScale(), 1);
        EXPECT_TRUE(gp.Loading->activeSelf());
        EXPECT_EQ(Level_Selection::LevelNO, c.levelAfter);

        const std::uint64_t loadFrame = f0 + framesOf(c.loadAt);
        Calls calls = runLogged(cw, static_cast<int>(loadFrame - f0) + 1);
        ASSERT_EQ(cw.loads.size(), 1u);
        EXPECT_EQ(cw.loads[0], std::make_pair(c.scene, loadFrame));
        EXPECT_EQ(cw.w.masterVolume(), 1);
        EXPECT_TRUE(cw.store.all().empty()) << "leaving stores nothing";

        Calls expected = {{"showAdmobInterstitial", f0 + framesOf(1)}, {"hideAdmobTopLeftBanner", loadFrame}};
        if (c.scene == kMainMenu) {
            expected.push_back({"hideAdmobTopRightBanner", loadFrame});
            EXPECT_FALSE(cw.music->isPlaying()) << "home stops the music";
        } else {
            expected.push_back({"hideAdmobTopLeftBanner", loadFrame + 1});  // the new scene's start
            EXPECT_TRUE(cw.music->isPlaying());
            EXPECT_EQ(cw.city.gp->LevelNo->text(), std::to_string(c.levelAfter + 1));
            EXPECT_TRUE(cw.city.gp->LEVELS[c.levelAfter]->activeSelf());
        }
        EXPECT_EQ(calls, expected);
    }
}

TEST(CityLeaving, TheNewLevelAfterNextAppliesItsOwnRow) {
    CityWorld cw(3);
    cw.city.gp->Next();
    cw.frames(static_cast<int>(framesOf(4)) + 1);
    EXPECT_EQ(cw.city.gp->LevelNo->text(), "5");
    EXPECT_TRUE(cw.city.gp->Rain->activeSelf()) << "row 4";
    EXPECT_TRUE(cw.city.gp->BuldingL3->activeSelf()) << "row 3 is not applied again";
}

}  // namespace
}  // namespace kb::game::test
