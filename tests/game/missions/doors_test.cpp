// Boarding at the bus door and the automatic scene door.
#include "game/missions/doors.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "tests/game/missions/city_world.hpp"

namespace kb::game::test {
namespace {

// Raises trigger contacts from inside a frame, as the physics step does.
class Toucher : public Behaviour {
public:
    static void describe(Describer<Toucher>&) {}
    // One planned contact: the world clock's frame number at which it is raised, and the object
    // that touches the trigger.
    struct Touch {
        std::uint64_t frame;
        ObjectRef who;
    };
    ObjectRef trigger;
    std::vector<Touch> plan;
    // Compares for equality, so an entry fires in its own frame only. One planned for a frame that
    // has already run is skipped without notice.
    void update() override {
        for (const Touch& t : plan)
            if (t.frame == world()->clock().frame())
                world()->dispatchTriggerBegin(trigger.get(), t.who.get());
    }
};

struct BoardingWorld {
    // Declared ahead of the world so that it is destroyed after it: the process-wide state is put
    // back once no component is left to use it.
    GlobalsGuard guard;
    World w;
    Dooropenclose* handler = nullptr;
    Toucher* toucher = nullptr;
    std::size_t cursor = Log::total();

    // The seat count is a parameter so that a test can build a bus too small for a passenger's
    // number.
    explicit BoardingWorld(int seats = 10) {
        // A fixed step turns seconds into exact frame numbers: 0.9 s is 54 frames.
        w.clock().setFixedFrameStep(1.0 / 60);
        AudioClip& open = w.addAsset<AudioClip>("open");
        AudioClip& close = w.addAsset<AudioClip>("close");
        Object* trigger = w.createObject("DoorTrigger");
        handler = w.addComponent<Dooropenclose>(trigger);
        handler->DoorLeft = w.addComponent<Animator>(w.createObject("DoorLeft"));
        // The door starts closed. The timeline records changes only, so without this the first
        // opening would show no "close" turning false.
        handler->DoorLeft->setBool("close", true);
        for (int i = 0; i < seats; ++i) {
            Object* seat = w.createObject("Seated" + std::to_string(i));
            seat->setActive(false);
            handler->sittingpersons.emplace_back(seat);
        }
        handler->opensound = w.addComponent<AudioSource>(w.createObject("OpenSound"));
        handler->opensound->setClip(&open);
        handler->closesound = w.addComponent<AudioSource>(w.createObject("CloseSound"));
        handler->closesound->setClip(&close);
        toucher = w.addComponent<Toucher>(w.createObject("Physics"));
        toucher->trigger = ObjectRef(trigger);
    }
    // Plans a passenger's contact and hands back a reference that can still be asked about the
    // object after its removal, when activeOf reports "gone".
    ObjectRef arrive(const std::string& tag, double atSeconds) {
        Object* o = w.createObject("Passenger " + tag + " at " + std::to_string(atSeconds));
        o->setTag(tag);
        // Second 0 is frame 1 and second 1 is frame 61; the expected times are converted with the
        // same offset.
        toucher->plan.push_back({framesOf(atSeconds) + 1, ObjectRef(o)});
        return ObjectRef(o);
    }
};

TEST(Boarding, SeatsThePassengerRemovesTheWalkerAndCyclesTheDoor) {
    struct Case {
        const char* name;
        int seats;
        std::vector<std::pair<const char*, double>> arrivals;
        // Name of the watched value, what it changes to, and the time in seconds. The error below
        // is a part of the one expected error line, or null when there must be none.
        std::vector<std::tuple<std::string, std::string, double>> expected;
        const char* error;
    };
    // A contact at 0 opens the door at 0.9 and closes it at 3.1. With a second passenger at 1, the
    // opening at 1.9 and the closing at 4.1 find the flags already set, so only their sounds are
    // listed. A seat taken twice is likewise listed once. With five seats, number 7 is missing:
    // the walker still goes and the door still cycles, but one error is logged.
    const std::vector<Case> cases = {
        {"Men3",
         10,
         {{"Men3", 0}},
         {{"Seated3", "shown", 0},
          {"passenger0", "gone", 0},
          {"open", "true", 0.9},
          {"close", "false", 0.9},
          {"opensound", "play", 0.9},
          {"yes", "1", 0.9},
          {"close", "true", 3.1},
          {"open", "false", 3.1},
          {"closesound", "play", 3.1}},
         nullptr},
        {"Men7",
         10,
         {{"Men7", 0}},
         {{"Seated7", "shown", 0},
          {"passenger0", "gone", 0},
          {"open", "true", 0.9},
          {"close", "false", 0.9},
          {"opensound", "play", 0.9},
          {"yes", "1", 0.9},
          {"close", "true", 3.1},
          {"open", "false", 3.1},
          {"closesound", "play", 3.1}},
         nullptr},
        {"two passengers a second apart: the first close comes while the second cycle waits",
         10,
         {{"Men3", 0}, {"Men7", 1}},
         {{"Seated3", "shown", 0},
          {"passenger0", "gone", 0},
          {"open", "true", 0.9},
          {"close", "false", 0.9},
          {"opensound", "play", 0.9},
          {"yes", "1", 0.9},
          {"Seated7", "shown", 1},
          {"passenger1", "gone", 1},
          {"opensound", "play", 1.9},
          {"yes", "2", 1.9},
          {"close", "true", 3.1},
          {"open", "false", 3.1},
          {"closesound", "play", 3.1},
          {"closesound", "play", 4.1}},
         nullptr},
        {"the same seat twice",
         10,
         {{"Men3", 0}, {"Men3", 4}},
         {{"Seated3", "shown", 0},
          {"passenger0", "gone", 0},
          {"open", "true", 0.9},
          {"close", "false", 0.9},
          {"opensound", "play", 0.9},
          {"yes", "1", 0.9},
          {"close", "true", 3.1},
          {"open", "false", 3.1},
          {"closesound", "play", 3.1},
          {"passenger1", "gone", 4},
          {"open", "true", 4.9},
          {"close", "false", 4.9},
          {"opensound", "play", 4.9},
          {"yes", "2", 4.9},
          {"close", "true", 7.1},
          {"open", "false", 7.1},
          {"closesound", "play", 7.1}},
         nullptr},
        {"any other tag", 10, {{"Player", 0}, {"Men", 1}, {"Men10", 2}, {"men3", 3}}, {}, nullptr},
        {"a seat the scene lacks",
         5,
         {{"Men7", 0}},
         {{"passenger0", "gone", 0},
          {"open", "true", 0.9},
          {"close", "false", 0.9},
          {"opensound", "play", 0.9},
          {"yes", "1", 0.9},
          {"close", "true", 3.1},
          {"open", "false", 3.1},
          {"closesound", "play", 3.1}},
         "Dooropenclose.sittingpersons[7]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardingWorld bw(c.seats);
        Dooropenclose& h = *bw.handler;
        Timeline t;
        // Watching reads the starting value at once, so the seats must already exist and be
        // hidden.
        for (int i = 0; i < c.seats; ++i)
            t.watch("Seated" + std::to_string(i), [&h, i] { return activeOf(h.sittingpersons[i]); });
        for (std::size_t i = 0; i < c.arrivals.size(); ++i) {
            ObjectRef p = bw.arrive(c.arrivals[i].first, c.arrivals[i].second);
            // Named by order of arrival, not by tag, which keeps two passengers for the same seat
            // apart.
            t.watch("passenger" + std::to_string(i), [p] { return activeOf(p); });
        }
        t.watch("open", [&h] { return h.DoorLeft->getBool("open") ? "true" : "false"; });
        t.watch("close", [&h] { return h.DoorLeft->getBool("close") ? "true" : "false"; });
        t.watch("opensound", [&h] { return playOf(h.opensound); });
        t.watch("closesound", [&h] { return playOf(h.closesound); });
        int yes = 0;
        std::vector<std::string> errors;
        // This probe also drains the log, so it must run once per sample. It returns a running
        // count, because a repeated "yes" would otherwise be no change; errors are gathered on the
        // side for the checks after the run.
        t.watch("yes", [&] {
            for (const LogLine& l : Log::takeSince(bw.cursor)) {
                if (l.level == LogLevel::Info && l.text == "yes") ++yes;
                if (l.level == LogLevel::Error) errors.push_back(l.text);
            }
            return std::to_string(yes);
        });
        // Ten seconds, well past the last expected change at 7.1 s (frame 427), so a stray late
        // one is caught too.
        for (int f = 0; f < 600; ++f) {
            bw.w.frame(0);
            t.sample(bw.w.clock().frame());
        }

        std::vector<Timeline::Change> expected;
        for (const auto& [name, value, at] : c.expected) expected.push_back({name, value, framesOf(at) + 1});
        // Changes within a frame are recorded in the order of the watch calls. Sorting both lists
        // the same way takes that order out of the comparison.
        auto order = [](const auto& a, const auto& b) {
            return std::tie(a.frame, a.name, a.value) < std::tie(b.frame, b.name, b.value);
        };
        std::sort(expected.begin(), expected.end(), order);
        std::sort(t.changes.begin(), t.changes.end(), order);
        // Compares the whole lists, so an extra change fails the case just as a missing one does.
        EXPECT_EQ(t.changes, expected);
        if (c.error) {
            // Has to stop the test on a wrong count, since the next line reads the first entry.
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        } else {
            EXPECT_TRUE(errors.empty());
        }
    }
}

TEST(AutomaticDoor, StaysOpenWhileAPlayerIsInsideAndClosesWhenOneLeaves) {
    GlobalsGuard guard;
    World w;
    Object* trigger = w.createObject("GarageTrigger");
    auto* door = w.addComponent<DoorTrigger>(trigger);
    door->Door = w.addComponent<Animator>(w.createObject("GarageDoor"));
    Object* busA = w.createObject("BusA");
    busA->setTag("Player");
    Object* busB = w.createObject("BusB");
    busB->setTag("Player");
    Object* walker = w.createObject("Walker");
    walker->setTag("Men0");

    enum Hook { Stay, End };
    // The flag carries over from step to step, and the last value is what it must be after that
    // step. Players inside are not counted: busA leaving closes the door with busB still there,
    // and busB's next stay opens it again.
    const std::vector<std::tuple<Hook, Object*, bool>> steps = {
        {Stay, walker, false},                                           // only "Player" opens it
        {Stay, busA, true},    {Stay, busB, true}, {End, walker, true},  // nor does anything else close it
        {End, busA, false},  // one leaves: closed, although the other is still inside
        {Stay, busB, true},  // until the other's next stay report
        {End, busB, false},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto& [hook, other, open] = steps[i];
        if (hook == Stay)
            w.dispatchTriggerStay(trigger, other);
        else
            w.dispatchTriggerEnd(trigger, other);
        // Read right after the dispatch with no frame run between, so the trigger call itself must
        // set the flag.
        EXPECT_EQ(door->Door->getBool("open"), open) << "step " << i;
    }
}

}  // namespace
}  // namespace kb::game::test
