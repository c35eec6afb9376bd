// The snow stop handler: the moments of every snow pick-up and drop-off from the campaign's tables, the
// level-0 boarding, and what its contacts start (the snowfall included).
#include "game/missions/player004snow.hpp"

#include <gtest/gtest.h>

#include "tests/game/missions/snow_world.hpp"

namespace kb::game::test {
namespace {

// Drives the snow stop handler through whole sequences and compares what changes, and in which
// frame, with lists built from the tables below. The shared stop watcher is extended with the
// engine start object, the snowfall and the clock's fixed step, which only the snow tests follow.
// Stops 2 to 10 go through the common pick-up helper, while the first pick-up has its own list
// because it neither places the bus nor hides the controls. That boarding can be owned by the
// controller or by the stop handler, and the run counts are asked of whichever owns it.
void watchSnowStops(Timeline& t, SnowWorld& sw) {
    watchStopHandler(t, *sw.snow.stops, sw.snow.bus, sw.snow.body, &sw.w, sw.snow.gp->Level_passed);
    GameplaySnow004& gp = *sw.snow.gp;
    World* w = &sw.w;
    t.watch("EngineStart", [&gp] { return activeOf(gp.EngineStart); });
    t.watch("SnowParticale", [&gp] { return activeOf(gp.SnowParticale); });
    t.watch("fixedFrameStep", [w] { return number(w->clock().fixedFrameStep()); });
}

void touchSnow(SnowWorld& sw, const std::string& tag) {
    sw.w.dispatchTriggerBegin(&sw.stopTrigger(tag), sw.snow.bus);
}

// Builds names such as "L1Char[0]", which must match the names used by the watcher letter for
// letter, or the comparison fails.
std::string entry(const std::string& field, int i) {
    return field + "[" + std::to_string(i) + "]";
}

// ---- the pick-ups of stops 2 to 10 -------------------------------------------------------------------

struct SnowPickUpCase {
    int stop;
    bool halfSpeedFrame;
    // Differs from stop to stop here, whereas the city pick-ups all use 5.
    float drag;
    int walkers;
    double last;
    double splitClose;   // from "close" to "back"
    double controlBack;  // from the contact, plus the half-speed frame
};

// controlBack is 6 s to arrive, 2 s per walker, last, splitClose and another 6. Stop 5, the only
// row with a split close, gives 6 + 6 + 10 + 2 + 6 = 30.
const SnowPickUpCase kSnowPickUpCases[] = {
    {2, false, 5, 3, 11, 0, 29}, {3, true, 15, 2, 8, 0, 24},   {4, true, 5, 4, 10, 0, 30},
    {5, true, 10, 3, 10, 2, 30}, {6, true, 10, 4, 8, 0, 28},   {7, true, 10, 3, 8, 0, 26},
    {8, true, 5, 4, 10, 0, 30},  {9, false, 10, 3, 10, 0, 28}, {10, true, 5, 5, 15, 0, 37},
};

TEST(SnowStops, PickUpOfStopsTwoToTenHappensAtItsMomentsWithItsDrag) {
    for (const SnowPickUpCase& row : kSnowPickUpCases) {
        SCOPED_TRACE("snow pick-up of stop " + std::to_string(row.stop));
        SnowWorld sw;
        Timeline t;
        watchSnowStops(t, sw);
        sw.timeline = &t;
        const int k = row.stop;
        const int h = row.halfSpeedFrame ? 1 : 0;
        const std::uint64_t f0 = sw.frame();
        touchSnow(sw, "Pik" + std::to_string(k));
        // Takes the contact's own changes under f0, before any frame has run.
        t.sample(f0);
        sw.frames(static_cast<int>(framesOf(row.controlBack + 5, h)));

        auto [expected, end] = pickUpChanges(
            {k, row.halfSpeedFrame, row.drag, 6, row.walkers, row.last, row.splitClose, false}, f0);
        ASSERT_EQ(end, row.controlBack) << "the table's own total";

        sortChanges(t.changes);
        EXPECT_EQ(t.changes, expected);
        EXPECT_EQ(sw.w.scheduler().sequencesOf(sw.snow.stops->handle().key()), 0u) << "the run has ended";
        EXPECT_TRUE(sw.takeLog(LogLevel::Error).empty());
    }
}

// ---- the drop-offs of stops 1 to 10 ------------------------------------------------------------------

struct SnowDropOffCase {
    DropOffMoments moments;
    double levelComplete;  // from the contact, plus the half-speed frame
};

// The last three numbers of the moments are the time of the first figures, the gap between groups
// and the wait after the last one. Stop 6 gives 8 + 3 * 2 + 7 = 21; stop 10 is quicker, 6 + 7 * 1
// + 2 = 15.
const SnowDropOffCase kSnowDropOffCases[] = {
    {{1, true, 5, {{0}, {1}, {2}}, 8, 2, 6}, 18},
    {{2, true, 3, {{3}, {4}, {5}}, 8, 2, 4}, 16},
    {{3, true, 3, {{6}, {7}}, 8, 2, 6}, 16},
    {{4, true, 10, {{9}, {0}, {1}, {2}}, 8, 2, 6}, 20},  // 9 first, where the city shows 8
    {{5, true, 3, {{9}, {10}, {11}}, 8, 2, 10}, 22},
    {{6, false, 3, {{12}, {13}, {14}, {15}}, 8, 2, 7}, 21},
    {{7, false, 3, {{16}, {17}, {18}}, 8, 2, 6}, 18},
    {{8, false, 3, {{19}, {20}, {21}, {22}}, 8, 2, 6}, 20},
    {{9, false, 3, {{23}, {24}, {25}}, 8, 2, 10}, 22},
    {{10, false, 3, {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}}, 6, 1, 2}, 15},  // the first with the door
};

TEST(SnowStops, DropOffOfEveryStopShowsItsFiguresInOrderAndCompletesTheLevel) {
    for (const SnowDropOffCase& row : kSnowDropOffCases) {
        SCOPED_TRACE("snow drop-off of stop " + std::to_string(row.moments.stop));
        SnowWorld sw;
        const int k = row.moments.stop;
        Player004Snow& s = *sw.snow.stops;
        // Shows the stop's drop-off marker, the odd one of its pair, and sets both door flags
        // before the watching starts, so none of this counts as a change.
        s.Parking[2 * k - 1]->setActive(true);
        s.Door->setBool("open", true);
        s.Door->setBool("close", true);
        Timeline t;
        watchSnowStops(t, sw);
        sw.timeline = &t;
        const int h = row.moments.halfSpeedFrame ? 1 : 0;
        const std::uint64_t f0 = sw.frame();
        touchSnow(sw, "Drop" + std::to_string(k));
        t.sample(f0);
        // Runs 6 s beyond the level's completion, so that showing the panel a second time would be
        // noticed.
        sw.frames(static_cast<int>(framesOf(row.levelComplete + 6, h)));

        auto [expected, levelComplete] = dropOffChanges(row.moments, f0);
        ASSERT_EQ(levelComplete, row.levelComplete) << "the table's own total";

        sortChanges(t.changes);
        EXPECT_EQ(t.changes, expected);
        EXPECT_EQ(t.when("Level_passed", "shown").size(), 1u);
        EXPECT_TRUE(sw.takeLog(LogLevel::Error).empty());
    }
}

// ---- the first pick-up, the boarding of the level-0 intro ----------------------------------------------

// Started the way the intro starts it: on the controller, with the bus standing where the level put it.
TEST(SnowStops, FirstPickUpStartedOnTheControllerKeepsTheBusAndEndsTheSkip) {
    SnowWorld sw;
    GameplaySnow004& gp = *sw.snow.gp;
    Player004Snow& s = *sw.snow.stops;
    // A drag other than 0 makes the reset at 35 s visible. As the list has no other drag entry, it
    // also shows that this boarding sets no drag of its own.
    sw.snow.body->setDrag(2);
    gp.EngineStart->setActive(false);
    Timeline t;
    watchSnowStops(t, sw);
    sw.timeline = &t;
    const std::uint64_t f0 = sw.frame();
    // The controller owns this run, so the count at the end is asked with its key and not with the
    // stop handler's.
    gp.startSequence(s.Pik1Snow());
    t.sample(f0);
    sw.frames(static_cast<int>(framesOf(40)));

    auto at = [&](double sec) { return f0 + framesOf(sec); };
    // The list is complete: a change missing from it fails the test just as a missing step does.
    // The last step, at 35 s, also sets the fixed frame step back to 0.
    Changes expected = {
        {"Rcccam", "hidden", at(0)},        {"PlayerCam", "shown", at(0)},  {"DoorSound", "play", at(8)},
        {"Door.open", "true", at(8)},       {"Door.close", "true", at(27)}, {"DoorSound", "play", at(27)},
        {"PlayerCam.back", "true", at(31)}, {"drag", "0", at(35)},          {"PlayerCam", "hidden", at(35)},
        {"Rcccam", "shown", at(35)},        {"Arrows[0]", "shown", at(35)}, {"EngineStart", "shown", at(35)},
        {"fixedFrameStep", "0", at(35)},
    };
    for (int i = 0; i < 3; ++i) {
        // Walkers leave 2 s apart after the door opens at 8 s: at 10, 12 and 14 s. All three are
        // hidden together at 35 s.
        expected.push_back({entry("L1Char", i) + ".walk", "true", at(10 + 2 * i)});
        expected.push_back({entry("L1Char", i) + ".follower", "on", at(10 + 2 * i)});
        expected.push_back({entry("L1Char", i), "hidden", at(35)});
    }
    sortChanges(expected);
    sortChanges(t.changes);
    EXPECT_EQ(t.changes, expected) << "the controls, the markers and the bus stay as they were";
    EXPECT_EQ(sw.w.scheduler().sequencesOf(gp.handle().key()), 0u);
    EXPECT_TRUE(sw.takeLog(LogLevel::Error).empty());
}

// The controller runs it, so the bus may go while it runs: the rest of it is dropped, safely.
TEST(SnowStops, FirstPickUpOnTheControllerEndsQuietlyWhenTheBusGoes) {
    SnowWorld sw;
    GameplaySnow004& gp = *sw.snow.gp;
    // Hidden first, because the boarding's last step would show it; still hidden at the end means
    // that step did not run.
    gp.EngineStart->setActive(false);
    gp.startSequence(sw.snow.stops->Pik1Snow());
    sw.frames(static_cast<int>(framesOf(11)));  // a walker is on its way
    sw.w.destroy(sw.snow.bus);
    // Reaches 41 s, well past the 35 s at which the boarding would have finished.
    sw.frames(static_cast<int>(framesOf(30)));
    EXPECT_EQ(sw.w.scheduler().sequencesOf(gp.handle().key()), 0u);
    EXPECT_FALSE(gp.EngineStart->activeSelf()) << "no step ran on a stand-in";
    EXPECT_EQ(sw.w.clock().fixedFrameStep(), 1.0 / 60);
}

// A "Pik1" stop in the scene runs the same boarding on the stop handler.
TEST(SnowStops, AFirstStopTriggerRunsTheBoardingOnTheStopHandler) {
    SnowWorld sw;
    Player004Snow& s = *sw.snow.stops;
    // The place where the bus starts, kept to show below that this boarding leaves it there,
    // unlike the pick-ups that move it to a mark.
    const ObjectRef start = sw.snow.gp->posstions[5];
    touchSnow(sw, "Pik1");
    EXPECT_EQ(sw.w.scheduler().sequencesOf(s.handle().key()), 1u);
    // The other pick-ups take the controls away on contact; this one leaves them shown.
    EXPECT_TRUE(s.controls->activeSelf());
    sw.frames(static_cast<int>(framesOf(36)));
    EXPECT_EQ(sw.w.scheduler().sequencesOf(s.handle().key()), 0u);
    EXPECT_TRUE(samePlace(*sw.snow.bus, *start.get())) << "not placed";
    EXPECT_TRUE(s.Arrows[0]->activeSelf());
    EXPECT_TRUE(s.Parking[0]->activeSelf()) << "its marker is left alone";
}

// ---- what a contact starts ---------------------------------------------------------------------------

TEST(SnowStops, StopTagsStartOneRunAndSnowShowsTheSnowfallOnly) {
    struct Case {
        std::string tag;
        std::size_t runs;
        bool snowfall;
    };
    // Tags are compared with their case: "snow" shows the snowfall and starts no sequence, while
    // "Snow" does nothing.
    const std::vector<Case> cases = {
        {"Pik1", 1, false}, {"Pik5", 1, false}, {"Pik6", 1, false},   {"Drop10", 1, false},
        {"snow", 0, true},  {"Snow", 0, false}, {"Player", 0, false}, {"Men0", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tag \"" + c.tag + "\"");
        SnowWorld sw;
        // Hidden before the contact, so that finding it shown can only be the contact's doing.
        sw.snow.gp->SnowParticale->setActive(false);
        touchSnow(sw, c.tag);
        EXPECT_EQ(sw.w.scheduler().sequencesOf(sw.snow.stops->handle().key()), c.runs);
        EXPECT_EQ(sw.snow.gp->SnowParticale->activeSelf(), c.snowfall);
    }
}

TEST(SnowStops, ASecondSnowContactChangesNothing) {
    SnowWorld sw(0);
    Timeline t;
    watchSnowStops(t, sw);
    sw.timeline = &t;
    touchSnow(sw, "snow");
    // A frame after each contact lets the timeline sample its effect. One "shown" and no "hidden"
    // mean the second contact neither toggled nor restarted the snowfall.
    sw.frames(1);
    touchSnow(sw, "snow");
    sw.frames(1);
    EXPECT_EQ(t.when("SnowParticale", "shown").size(), 1u);
    EXPECT_EQ(t.when("SnowParticale", "hidden").size(), 0u);
}

}  // namespace
}  // namespace kb::game::test
