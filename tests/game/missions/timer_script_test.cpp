// The level timer: its label format, the count and its stop at 500 s, the game time it counts, and
// its start at the engine-start press and freeze at the level's end.
#include "game/missions/timer_script.hpp"

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "tests/game/missions/city_world.hpp"

namespace kb::game::test {
namespace {

struct TimerWorld {
    GlobalsGuard guard;
    World w;
    Timer_Script* timer = nullptr;
    Label* label = nullptr;

    TimerWorld() {
        w.clock().setFixedFrameStep(1.0 / 60);
        Object* o = w.createObject("Timer");
        timer = w.addComponent<Timer_Script>(o);
        label = w.addComponent<Label>(o);
        label->setText("--:--");
        timer->timeText = label;
        Timer_Script::timerIsRunning = true;  // the timer's own start clears it
        w.frame(0);
    }
    ~TimerWorld() { Timer_Script::timerIsRunning = false; }
    void seconds(double s) {
        for (int i = 0, n = static_cast<int>(s * 60 + 0.5); i < n; ++i) w.frame(0);
    }
};

TEST(TimerLabel, ShowsMinutesAndSecondsOneSecondAhead) {
    TimerWorld tw;
    const std::pair<float, const char*> cases[] = {
        {0, "00:01"}, {59, "01:00"}, {125.5f, "02:06"}, {58.99f, "00:59"}, {599, "10:00"}};
    for (const auto& [t, text] : cases) {
        tw.timer->DisplayTime(t);
        EXPECT_EQ(tw.label->text(), text) << t;
    }
}

TEST(TimerCount, StartsStoppedCountsGameTimeAndStopsAt500) {
    TimerWorld tw;
    EXPECT_FALSE(Timer_Script::timerIsRunning);
    tw.seconds(2);
    EXPECT_EQ(tw.label->text(), "--:--");  // the scene's text until it runs

    tw.timer->StartTimer();
    tw.seconds(10);
    EXPECT_NEAR(tw.timer->TimeStart, 10, 1e-3);
    tw.w.clock().setTimeScale(0);
    tw.seconds(5);
    EXPECT_NEAR(tw.timer->TimeStart, 10, 1e-3);
    EXPECT_EQ(tw.label->text(), "00:11");
    tw.w.clock().setTimeScale(1);
    tw.seconds(495);
    EXPECT_GE(tw.timer->TimeStart, 500);
    EXPECT_LT(tw.timer->TimeStart, 500.02f);
    EXPECT_EQ(tw.label->text(), "08:21");
    EXPECT_TRUE(Timer_Script::timerIsRunning);
    tw.seconds(3);
    EXPECT_EQ(tw.label->text(), "08:21");
}

TEST(TimerCount, FreezingStopsItAndPutsTheRealDrivingTimeOnTheFinalLabel) {
    // The HUD runs a second ahead and stops at its limit; the panel shows the time the level took.
    struct Case {
        double drive;
        const char* hud;
        const char* final;
    };
    for (const Case c : {Case{70, "01:11", "01:10"}, Case{579, "08:21", "09:39"}}) {
        SCOPED_TRACE(c.drive);
        TimerWorld tw;
        Label* final = tw.w.addComponent<Label>(tw.w.createObject("Final"));
        tw.timer->finalTimeText = final;
        tw.timer->StartTimer();
        tw.seconds(c.drive);
        Timer_Script::freezeAll(tw.w);
        tw.seconds(5);
        EXPECT_EQ(tw.label->text(), c.hud);
        EXPECT_EQ(final->text(), c.final);
    }
}

// In the city: the engine-start press starts it, the last drop-off's level-complete sequence freezes it.
TEST(TimerInTheCity, RunsFromTheEngineStartToTheLevelsEnd) {
    CityWorld cw(5, false);
    Label* label = nullptr;
    cw.beforeCommit = [&](World& w, int) {
        Object* o = w.createObject("Timer");
        label = w.addComponent<Label>(o);
        w.addComponent<Timer_Script>(o)->timeText = label;
    };
    Timer_Script::timerIsRunning = true;  // left over from another scene
    cw.w.loadSceneNow(kGamePlay);
    cw.frames(120);
    EXPECT_FALSE(Timer_Script::timerIsRunning);
    auto& timer = *cw.w.componentsOf<Timer_Script>().at(0);
    timer.StartTimer();
    cw.frames(600);
    EXPECT_EQ(label->text(), "00:11");
    cw.city.stops->startSequence(cw.city.gp->LevelCompleted003());
    cw.frames(600);
    EXPECT_EQ(label->text(), "00:11");
    EXPECT_TRUE(cw.city.gp->Level_passed->activeSelf());
    EXPECT_FALSE(Timer_Script::timerIsRunning);
}

}  // namespace
}  // namespace kb::game::test
