// The city stop handler: the moments of every pick-up and drop-off, what starts them, and how they
// survive pauses, repeated contacts, boarded walkers and scene arrays that are too short.
#include "game/missions/player003.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <tuple>

#include "tests/game/missions/city_world.hpp"

namespace kb::game::test {
namespace {

// Runs stop sequences in a fresh city world and compares the changes seen frame by frame with a
// list worked out from a table row. A test prepares the objects, starts watching, hooks the
// timeline into the world, fires a contact by tag and then advances whole frames. Moments are
// seconds after the contact, turned into frames by framesOf and counted from the frame noted
// before the contact. The later tests disturb a run with a pause, a second contact, a destroyed
// walker or a shortened array, and check what still happens.
void watchStops(Timeline& t, CityWorld& cw) {
    watchStopHandler(t, *cw.city.stops, cw.city.bus, cw.city.body, &cw.w, cw.city.gp->Level_passed);
}

// Contact with the stop's trigger as the physics reports it, between two frames.
void touch(CityWorld& cw, const std::string& tag) {
    // The contact is dispatched directly, so the sequence has already started when this returns,
    // before another frame runs. Tests rely on that when they count runs or look at the controls
    // straight after touch().
    cw.w.dispatchTriggerBegin(&cw.stopTrigger(tag), cw.city.bus);
}

// ---- the stop tables ---------------------------------------------------------------------------------

struct PickUpRow {
    int stop;
    bool halfSpeedFrame;
    double arrive;
    int walkers;
    double last;
    bool splitClose;
    double controlBack;  // from the contact, plus the half-speed frame
};

// In each row controlBack is arrive + 2 s per walker + last + 6, and 4 more where splitClose is
// set. Stop 1 gives 8 + 6 + 8 + 6 + 4 = 32, stop 2 gives 6 + 6 + 11 + 6 = 29. Whoever changes one
// number must change the total with it.
const PickUpRow kPickUps[] = {
    {1, false, 8, 3, 8, true, 32},   {2, false, 6, 3, 11, false, 29}, {3, true, 6, 2, 8, false, 24},
    {4, true, 6, 4, 10, false, 30},  {5, true, 6, 3, 8, false, 26},   {6, true, 6, 4, 8, false, 28},
    {7, true, 6, 3, 8, false, 26},   {8, true, 6, 4, 10, false, 30},  {9, true, 6, 3, 10, false, 28},
    {10, true, 6, 5, 15, false, 37},
};

TEST(StopSequences, PickUpOfEveryStopHappensAtItsMoments) {
    for (const PickUpRow& row : kPickUps) {
        SCOPED_TRACE("pick-up of stop " + std::to_string(row.stop));
        CityWorld cw;
        Timeline t;
        watchStops(t, cw);
        cw.timeline = &t;
        const int k = row.stop;
        const int h = row.halfSpeedFrame ? 1 : 0;
        const std::uint64_t f0 = cw.frame();
        touch(cw, "Pik" + std::to_string(k));
        // Records under f0 what the contact itself changed. Left to the next frame, those changes
        // would carry a later number than the expected list gives them.
        t.sample(f0);
        // Goes 5 s past the return of control, so a late or repeated step shows up as an extra
        // change.
        cw.frames(static_cast<int>(framesOf(row.controlBack + 5, h)));

        auto [expected, end] = pickUpChanges(
            {k, row.halfSpeedFrame, 5, row.arrive, row.walkers, row.last, row.splitClose ? 4.0 : 0.0, true},
            f0);
        // Checks the hand-written total against the one the helper adds up. A failed ASSERT leaves
        // the whole test, so later rows are not run, while the EXPECTs below let the loop go on.
        ASSERT_EQ(end, row.controlBack) << "the table's own total";

        sortChanges(t.changes);
        EXPECT_EQ(t.changes, expected);
        EXPECT_EQ(cw.w.scheduler().sequencesOf(cw.city.stops->handle().key()), 0u) << "the run has ended";
        EXPECT_TRUE(cw.takeLog(LogLevel::Error).empty());
    }
}

struct DropOffRow {
    int stop;
    bool halfSpeedFrame;
    float drag;
    // One inner list for each moment, holding the DropChar indices shown together: stop 10 ends
    // with {8, 9}, two figures at once.
    std::vector<std::vector<int>> figures;
    double end;
    double levelComplete;  // from the contact, plus the half-speed frame
};

// levelComplete is 8 s to the first figures, 2 s for each further group, then end. Stop 4 has four
// groups: 8 + 3 * 2 + 12 = 26.
const DropOffRow kDropOffs[] = {
    {1, true, 5, {{0}, {1}, {2}}, 9, 21},
    {2, true, 3, {{3}, {4}, {5}}, 9, 21},
    {3, true, 3, {{6}, {7}}, 9, 19},
    {4, true, 3, {{8}, {0}, {1}, {2}}, 12, 26},
    {5, true, 3, {{9}, {10}, {11}}, 10, 22},
    {6, false, 3, {{12}, {13}, {14}, {15}}, 12, 26},
    {7, false, 3, {{16}, {17}, {18}}, 12, 24},
    {8, false, 3, {{19}, {20}, {21}, {22}}, 10, 24},
    {9, false, 3, {{23}, {24}, {25}}, 10, 22},
    {10, false, 3, {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {8, 9}}, 10, 34},
};

TEST(StopSequences, DropOffOfEveryStopHappensAtItsMomentsAndCompletesTheLevel) {
    for (const DropOffRow& row : kDropOffs) {
        SCOPED_TRACE("drop-off of stop " + std::to_string(row.stop));
        CityWorld cw;
        const int k = row.stop;
        // Parking holds two markers for each stop, pick-up at 2k - 2 and drop-off at 2k - 1, so
        // stop 4 uses 6 and 7. The state is set before the watching starts, which keeps this
        // preparation out of the recorded changes.
        Player003& s = *cw.city.stops;
        // As a finished pick-up leaves them: drop-off marker shown, both door flags set.
        s.Parking[2 * k - 1]->setActive(true);
        s.Door->setBool("open", true);
        s.Door->setBool("close", true);
        Timeline t;
        watchStops(t, cw);
        cw.timeline = &t;
        const int h = row.halfSpeedFrame ? 1 : 0;
        const std::uint64_t f0 = cw.frame();
        touch(cw, "Drop" + std::to_string(k));
        t.sample(f0);
        cw.frames(static_cast<int>(framesOf(row.levelComplete + 6, h)));

        auto [expected, levelComplete] =
            dropOffChanges({k, row.halfSpeedFrame, row.drag, row.figures, 8, 2, row.end}, f0);
        ASSERT_EQ(levelComplete, row.levelComplete) << "the table's own total";

        sortChanges(t.changes);
        EXPECT_EQ(t.changes, expected);
        EXPECT_TRUE(cw.takeLog(LogLevel::Error).empty());
    }
}

// ---- what starts a stop sequence ---------------------------------------------------------------------

TEST(StopSequences, OnlyTheTwentyStopTagsStartASequence) {
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"Pik3", 1},  {"Drop10", 1}, {"Pik10", 1}, {"Player", 0}, {"Men0", 0},
        {"Pik11", 0}, {"Drop0", 0},  {"pik3", 0},  {"Pik", 0},    {"", 0},
    };
    for (const auto& [tag, runs] : cases) {
        SCOPED_TRACE("tag \"" + tag + "\"");
        CityWorld cw;
        touch(cw, tag);
        EXPECT_EQ(cw.w.scheduler().sequencesOf(cw.city.stops->handle().key()), runs);
        // A stop contact hides the controls at once, so this needs no frame in between; a tag that
        // starts nothing must leave them shown.
        EXPECT_EQ(cw.city.stops->controls->activeSelf(), runs == 0);
    }
}

TEST(StopSequences, ASecondContactRunsASecondTimeAlongsideTheFirst) {
    CityWorld cw;
    const auto owner = cw.city.stops->handle().key();
    auto& walker0 = cw.city.stops->L2Char[0];
    touch(cw, "Pik2");
    cw.frames(static_cast<int>(framesOf(5)));
    // The first contact already put the bus on the mark. Only by moving it away can the check
    // below prove that the second contact placed it again.
    cw.city.bus->setPosition({0, 0, 0});  // the player drove off, then back into the trigger
    touch(cw, "Pik2");
    EXPECT_EQ(cw.w.scheduler().sequencesOf(owner), 2u);
    EXPECT_TRUE(samePlace(*cw.city.bus, *cw.city.stops->PikingPos[1].get())) << "placed again at once";

    cw.frames(static_cast<int>(framesOf(4)));  // 9 s: the first run sent walker 0 at 8 s
    // Switched off by hand, so that finding it on at 13 s can only come from the second run.
    walker0->getComponent<PathFollower>()->setEnabled(false);
    cw.frames(static_cast<int>(framesOf(4)));  // 13 s: 8 s after the second contact
    EXPECT_TRUE(walker0->getComponent<PathFollower>()->enabled()) << "the second run sends the walkers again";
    cw.frames(static_cast<int>(framesOf(16)));  // 29 s: the first run gives the bus back
    EXPECT_EQ(cw.w.scheduler().sequencesOf(owner), 1u);
    EXPECT_TRUE(cw.city.stops->controls->activeSelf());
    cw.frames(static_cast<int>(framesOf(5)));  // 34 s: the second one ends too
    EXPECT_EQ(cw.w.scheduler().sequencesOf(owner), 0u);
}

// ---- pause, boarding, bad data -----------------------------------------------------------------------

TEST(StopSequences, PauseFreezesAStopSequenceAndResumeGoesOnFromTheSameStep) {
    CityWorld cw;
    Gameplay003& gp = *cw.city.gp;
    ObjectRef walker1 = cw.city.stops->L1Char[1];
    const std::uint64_t f0 = cw.frame();
    touch(cw, "Pik1");
    cw.frames(static_cast<int>(framesOf(11)));  // door open at 8, walker 0 sent at 10
    gp.Pause();
    cw.frames(300);
    EXPECT_EQ(flagOf(walker1, "walk"), "false") << "due at 12 s, frozen";
    gp.Resume();
    Timeline t;
    t.watch("walker1", [walker1] { return flagOf(walker1, "walk"); });
    t.watch("controls", [&cw] { return activeOf(cw.city.stops->controls); });
    cw.timeline = &t;
    cw.frames(static_cast<int>(framesOf(30)));
    // The frame counter goes on during the pause while the sequence stands still, so each
    // remaining step comes exactly 300 frames late. The single-entry vector also demands that it
    // happens once.
    EXPECT_EQ(t.when("walker1", "true"), std::vector<std::uint64_t>{f0 + framesOf(12) + 300});
    EXPECT_EQ(t.when("controls", "shown"), std::vector<std::uint64_t>{f0 + framesOf(32) + 300});
}

// Stop 3 has a half-speed frame before the bus is placed. A pause does not hold that one-frame
// wait as it holds the waits in seconds, and after it the time scale is back at 1.
TEST(StopSequences, PlacingTheBusLiftsAPauseThatBeganInTheHalfSpeedFrame) {
    CityWorld cw;
    touch(cw, "Pik3");
    cw.city.gp->Pause();
    cw.frames(1);
    EXPECT_EQ(cw.w.clock().timeScale(), 1);
    EXPECT_TRUE(samePlace(*cw.city.bus, *cw.city.stops->PikingPos[2].get()));
}

TEST(StopSequences, AWalkerWhoBoardedBeforeTheLastStepStillLetsItGiveTheBusBack) {
    CityWorld cw;
    Player003& s = *cw.city.stops;
    // A reference of its own, so the test can still ask after the destroy whether the walker is
    // gone.
    ObjectRef boarded = s.L2Char[0];
    touch(cw, "Pik2");
    cw.frames(static_cast<int>(framesOf(12)));  // walker 0 has been on its way since 8 s
    cw.w.destroy(boarded.get());                // the boarding handler removes it
    cw.frames(static_cast<int>(framesOf(18)));  // past the last step at 29 s
    EXPECT_FALSE(boarded);
    EXPECT_EQ(cw.city.body->drag(), 0);
    EXPECT_TRUE(s.controls->activeSelf());
    EXPECT_TRUE(s.Rcccam->activeSelf());
    EXPECT_FALSE(s.PlayerCam->activeSelf());
    EXPECT_FALSE(s.L2Char[1]->activeSelf());
    EXPECT_FALSE(s.L2Char[2]->activeSelf());
    EXPECT_TRUE(cw.takeLog(LogLevel::Error).empty()) << "a boarded walker is no fault";
}

TEST(StopSequences, AnArrayTooShortForTheStopIsReportedAndOnlyThatActionIsSkipped) {
    struct Case {
        const char* name;
        std::function<void(Player003&)> cut;
        const char* tag;
        const char* error;
        // Seconds from the contact, chosen just after the moment of interest: 7 for the door that
        // opens at 6 s, 33 for stop 1's control back at 32 s, 31 for stop 4's level end at 26 s.
        double checkAt;
        std::function<void(CityWorld&)> check;
    };
    const std::vector<Case> cases = {
        {"no drop-off figure 8", [](Player003& s) { s.DropChar.resize(5); }, "Drop4", "Player003.DropChar[8]",
         31,
         [](CityWorld& cw) {
             // Stop 4 shows 8, 0, 1, 2 in that order, so these three prove that the run went on
             // after the missing figure.
             for (int e : {0, 1, 2}) EXPECT_TRUE(cw.city.stops->DropChar[e]->activeSelf()) << e;
             EXPECT_TRUE(cw.city.gp->Level_passed->activeSelf()) << "the level still completes";
         }},
        {"no pick-up mark", [](Player003& s) { s.PikingPos.clear(); }, "Pik2", "Player003.PikingPos[1]", 7,
         [](CityWorld& cw) {
             EXPECT_TRUE(samePlace(*cw.city.bus, *cw.city.gp->posstions[5].get())) << "still at the start";
             EXPECT_TRUE(cw.city.stops->Door->getBool("open"));
         }},
        {"too few parking markers", [](Player003& s) { s.Parking.resize(10); }, "Pik10",
         "Player003.Parking[18]", 38,
         [](CityWorld& cw) { EXPECT_TRUE(cw.city.stops->controls->activeSelf()); }},
        {"too few arrows", [](Player003& s) { s.Arrows.clear(); }, "Pik1", "Player003.Arrows[0]", 33,
         [](CityWorld& cw) { EXPECT_TRUE(cw.city.stops->controls->activeSelf()); }},
        {"no drop-off mark", [](Player003& s) { s.Drop_pos.resize(3); }, "Drop9", "Player003.Drop_pos[8]", 27,
         [](CityWorld& cw) { EXPECT_TRUE(cw.city.gp->Level_passed->activeSelf()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CityWorld cw;
        c.cut(*cw.city.stops);
        touch(cw, c.tag);
        cw.frames(static_cast<int>(framesOf(c.checkAt)));
        auto errors = cw.takeLog(LogLevel::Error);
        // Must be an ASSERT: front() on an empty list below would be undefined. Only the first
        // error is compared, since one cut can leave several indices out of range.
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.front().find(c.error), std::string::npos) << errors.front();
        c.check(cw);
    }
}

}  // namespace
}  // namespace kb::game::test
