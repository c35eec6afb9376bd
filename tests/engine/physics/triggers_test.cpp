// Trigger begin / stay / end: which pairs, on which physics steps, in which order.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/engine/physics/fixture.hpp"

namespace kb::test {
namespace {

// ---- a trigger sweeping across two objects --------------------------------------------------------

enum class Carrier { MovedByCode, KinematicParent };

class TriggerSweep : public ::testing::TestWithParam<Carrier> {};

// A 2 m trigger moves 0.1 m per frame along X across A (x = 3) and B (x = 3.5), both 0.5 m boxes,
// so for a while both are inside at once. Every frame runs one physics step.
TEST_P(TriggerSweep, BeginsStaysEveryStepAndEndsForEachObject) {
    PhysicsWorld p;
    Object* door = nullptr;
    Object* bus = nullptr;
    if (GetParam() == Carrier::MovedByCode) {
        door = p.box("Door", {-2, 0, 0}, {2, 2, 2}, true);
    } else {
        // The trigger rides on a kinematic bus whose own collider overlaps it: that never counts.
        bus = p.box("Bus", {-3, 0, 0}, {0.5f, 0.5f, 0.5f});
        p.body(bus, BodyKind::Kinematic);
        door = p.box("Door", {1, 0, 0}, {2, 2, 2}, true, bus);
    }
    Object* a = p.box("A", {3, 0, 0}, {0.5f, 0.5f, 0.5f});
    Object* b = p.box("B", {3.5f, 0, 0}, {0.5f, 0.5f, 0.5f});
    p.listen(door);
    p.listen(a);
    p.listen(b);

    std::vector<std::string> expected;
    bool wasIn[2] = {false, false};
    Object* others[2] = {a, b};
    for (int frame = 1; frame <= 81; ++frame) {
        float x = -2.0f + 0.1f * static_cast<float>(frame - 1);
        if (bus)
            bus->setPosition({x - 1, 0, 0});
        else
            door->setPosition({x, 0, 0});
        p.w.frame(0);

        // Overlap along X with half sizes 1 and 0.25; no position comes within 5 cm of an edge.
        std::vector<std::string> ends, begins, stays;
        for (int i = 0; i < 2; ++i) {
            bool in = std::fabs(x - others[i]->position().x) < 1.25f;
            std::string at = " @" + std::to_string(frame);
            const std::string& n = others[i]->name();
            auto both = [&](std::vector<std::string>& v, const char* what) {
                v.push_back("Door " + std::string(what) + " " + n + at);
                v.push_back(n + " " + what + " Door" + at);
            };
            if (in && !wasIn[i]) both(begins, "begin");
            if (in && wasIn[i]) both(stays, "stay");
            if (!in && wasIn[i]) both(ends, "end");
            wasIn[i] = in;
        }
        for (auto* v : {&ends, &begins, &stays}) expected.insert(expected.end(), v->begin(), v->end());
    }
    EXPECT_EQ(p.log, expected);
    // Make sure the sweep really had both inside at once.
    EXPECT_NE(std::find(expected.begin(), expected.end(), "Door stay B @50"), expected.end());
    EXPECT_NE(std::find(expected.begin(), expected.end(), "Door stay A @50"), expected.end());
}

INSTANTIATE_TEST_SUITE_P(Carriers, TriggerSweep,
                         ::testing::Values(Carrier::MovedByCode, Carrier::KinematicParent),
                         [](const auto& info) {
                             return info.param == Carrier::MovedByCode ? "MovedByCode" : "KinematicParent";
                         });

// ---- stays follow physics steps, not frames --------------------------------------------------------

struct StayCase {
    const char* name;
    double timeScale;
    int frames;
};

class StayPerStep : public ::testing::TestWithParam<StayCase> {};

TEST_P(StayPerStep, OneStayForEveryStepWhileInside) {
    const StayCase& c = GetParam();
    PhysicsWorld p;
    p.w.clock().setTimeScale(c.timeScale);
    Object* zone = p.box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    p.box("Crate", {0.2f, 0, 0}, {0.5f, 0.5f, 0.5f});
    p.listen(zone);

    std::vector<std::string> expected;
    bool begun = false;
    for (int f = 1; f <= c.frames; ++f) {
        // Steps due by the end of frame f, counted in whole steps of scaled time.
        auto due = [&](int n) { return static_cast<int>(std::floor(n * c.timeScale + 1e-9)); };
        for (int s = due(f - 1); s < due(f); ++s) {
            expected.push_back(std::string("Zone ") + (begun ? "stay" : "begin") + " Crate @" +
                               std::to_string(f));
            begun = true;
        }
    }
    p.run(c.frames);
    EXPECT_EQ(p.log, expected);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, StayPerStep,
                         ::testing::Values(StayCase{"Normal", 1, 12}, StayCase{"Half", 0.5, 12},
                                           StayCase{"Stopped", 0, 12}, StayCase{"Double", 2, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- leaving without moving -----------------------------------------------------------------------

struct LeaveCase {
    const char* name;
    std::function<void(PhysicsWorld&, Object*zone, Object*crate)> act, undo;
    std::vector<std::string> afterwards;  // frames 4 and 5
    std::vector<std::string> back;        // frame 6, after the undo
};

class LeaveTrigger : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(LeaveTrigger, RaisesEndOnTheNextStep) {
    const LeaveCase& c = GetParam();
    PhysicsWorld p;
    Object* zone = p.box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    Object* crate = p.box("Crate", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    p.listen(zone);
    p.listen(crate);
    p.run(3);
    ASSERT_EQ(p.log.size(), 6u);  // begin and two stays, seen from both sides
    p.log.clear();

    c.act(p, zone, crate);
    p.run(2);
    EXPECT_EQ(p.log, c.afterwards);
    p.log.clear();
    if (c.undo) {
        c.undo(p, zone, crate);
        p.run(1);
        EXPECT_EQ(p.log, c.back);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeaveTrigger,
    ::testing::Values(
        // An inactive object's own behaviours hear nothing; the other side hears the end.
        LeaveCase{"DeactivateInside",
                  [](PhysicsWorld&, Object*, Object* c) { c->setActive(false); },
                  [](PhysicsWorld&, Object*, Object* c) { c->setActive(true); },
                  {"Zone end Crate @4"},
                  {"Zone begin Crate @6", "Crate begin Zone @6"}},
        LeaveCase{"DeactivateTrigger",
                  [](PhysicsWorld&, Object* z, Object*) { z->setActive(false); },
                  [](PhysicsWorld&, Object* z, Object*) { z->setActive(true); },
                  {"Crate end Zone @4"},
                  {"Zone begin Crate @6", "Crate begin Zone @6"}},
        LeaveCase{
            "DisableCollider",
            [](PhysicsWorld&, Object*, Object* c) { c->getComponent<BoxCollider>()->setEnabled(false); },
            [](PhysicsWorld&, Object*, Object* c) { c->getComponent<BoxCollider>()->setEnabled(true); },
            {"Zone end Crate @4", "Crate end Zone @4"},
            {"Zone begin Crate @6", "Crate begin Zone @6"}},
        LeaveCase{
            "TurnIntoSolid",
            [](PhysicsWorld&, Object* z, Object*) { z->getComponent<BoxCollider>()->setTrigger(false); },
            nullptr,
            {"Zone end Crate @4", "Crate end Zone @4"},
            {}},
        // A destroyed object takes its pairs along without an end. It goes at the end of frame 4, and
        // meanwhile hears nothing itself.
        LeaveCase{"DestroyInside",
                  [](PhysicsWorld& p, Object*, Object* c) { p.w.destroy(c); },
                  nullptr,
                  {"Zone stay Crate @4"},
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- shapes must really touch ---------------------------------------------------------------------

enum class Shape { Box, Sphere, Capsule };

struct ShapeSpec {
    Shape shape;
    float a, b;  // box: edge; sphere: radius; capsule: radius and height
};

Collider* addShape(World& w, Object* o, ShapeSpec s) {
    switch (s.shape) {
        case Shape::Box: {
            auto* c = w.addComponent<BoxCollider>(o);
            c->setSize(glm::vec3(s.a));
            return c;
        }
        case Shape::Sphere: {
            auto* c = w.addComponent<SphereCollider>(o);
            c->setRadius(s.a);
            return c;
        }
        case Shape::Capsule:
            break;
    }
    auto* c = w.addComponent<CapsuleCollider>(o);
    c->setRadius(s.a);
    c->setHeight(s.b);
    return c;
}

struct TouchCase {
    const char* name;
    ShapeSpec trigger;  // at the origin
    ShapeSpec other;
    glm::vec3 touching, apart;  // where the other one is; `apart` still overlaps the bounding boxes
    bool otherIsTrigger = false;
};

enum class OtherKind { StaticCollider, DynamicBody, PartOfKinematicBody };

const char* kindName(OtherKind k) {
    switch (k) {
        case OtherKind::StaticCollider:
            return "Static";
        case OtherKind::DynamicBody:
            return "Dynamic";
        case OtherKind::PartOfKinematicBody:
            break;
    }
    return "Part";
}

class Touch : public ::testing::TestWithParam<std::tuple<TouchCase, OtherKind>> {};

TEST_P(Touch, OnlyShapesThatTouchMakeAPair) {
    const auto& [c, kind] = GetParam();
    for (bool touching : {true, false}) {
        SCOPED_TRACE(touching ? "touching" : "apart");
        PhysicsWorld p;
        Object* zone = p.w.createObject("Zone");
        addShape(p.w, zone, c.trigger)->setTrigger(true);
        p.listen(zone);
        glm::vec3 at = touching ? c.touching : c.apart;
        Object* other = p.w.createObject("Other");
        Object* carrier = other;
        if (kind == OtherKind::PartOfKinematicBody) {
            // The body sits elsewhere; its part reaches to the test position.
            Object* body = p.w.createObject("Body");
            body->setPosition(at + glm::vec3(0, 0, 5));
            p.body(body, BodyKind::Kinematic);
            p.w.setParent(other, body, false);
            other->setLocalPosition({0, 0, -5});
        } else {
            other->setPosition(at);
            if (kind == OtherKind::DynamicBody) p.body(other, BodyKind::Dynamic, false);
        }
        addShape(p.w, carrier, c.other)->setTrigger(c.otherIsTrigger);
        p.run(2);
        if (touching)
            EXPECT_EQ(p.log, (std::vector<std::string>{"Zone begin Other @1", "Zone stay Other @2"}));
        else
            EXPECT_EQ(p.log, std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Touch,
    ::testing::Combine(
        ::testing::Values(
            // Corner of a 0.5 m box against a 1 m sphere: 0.92 m from its centre, then 1.06 m.
            TouchCase{
                "SphereAndBox", {Shape::Sphere, 1, 0}, {Shape::Box, 0.5f, 0}, {0.9f, 0.9f, 0}, {1, 1, 0}},
            // A 0.5 m sphere against the corner of a 2 m box: 0.42 m from it, then 0.57 m.
            TouchCase{"BoxAndSphere",
                      {Shape::Box, 2, 0},
                      {Shape::Sphere, 0.5f, 0},
                      {1.3f, 1.3f, 0},
                      {1.4f, 1.4f, 0}},
            // A sphere against the upper cap of a 3 m capsule (cap centre at y = 1): 0.99 m, then 1.06 m.
            TouchCase{"CapsuleAndSphere",
                      {Shape::Capsule, 0.5f, 3},
                      {Shape::Sphere, 0.5f, 0},
                      {0.7f, 1.7f, 0},
                      {0.75f, 1.75f, 0}},
            TouchCase{"BoxAndCapsule",
                      {Shape::Box, 2, 0},
                      {Shape::Capsule, 0.25f, 1},
                      {1.2f, 1.2f, 0},
                      {1.3f, 1.3f, 0}},
            // Two triggers make one pair.
            TouchCase{"SphereAndSphereTrigger",
                      {Shape::Sphere, 1, 0},
                      {Shape::Sphere, 0.5f, 0},
                      {1, 1, 0},
                      {1.1f, 1.1f, 0},
                      true}),
        ::testing::Values(OtherKind::StaticCollider, OtherKind::DynamicBody, OtherKind::PartOfKinematicBody)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + kindName(std::get<1>(info.param));
    });

// ---- what counts as the other object --------------------------------------------------------------

TEST(TriggerPairs, OtherIsTheObjectCarryingTheCollider) {
    PhysicsWorld p;
    p.box("Ground", {0, 0, 0}, {20, 1, 20});
    Object* stop = p.box("Stop", {0, 1.1f, 0}, {4, 1, 4}, true);
    p.listen(stop);
    // A falling body whose only collider sits on a child: the stop sees the child.
    Object* bus = p.w.createObject("Bus");
    bus->setPosition({0, 3, 0});
    p.body(bus, BodyKind::Dynamic);
    p.box("Hull", {0, -0.5f, 0}, {1, 1, 1}, false, bus);
    // Another trigger counts too, and a pair of triggers is one pair.
    Object* sensor = p.box("Sensor", {1.5f, 1.1f, 0}, {0.5f, 0.5f, 0.5f}, true);
    p.listen(sensor);
    p.run(120);

    auto has = [&](const std::string& line) {
        return std::find(p.log.begin(), p.log.end(), line) != p.log.end();
    };
    EXPECT_TRUE(has("Stop begin Sensor @1"));
    EXPECT_TRUE(has("Sensor begin Stop @1"));
    EXPECT_EQ(std::count(p.log.begin(), p.log.end(), "Stop stay Sensor @2"), 1);
    bool hullBegan = false;
    for (const auto& l : p.log) {
        EXPECT_EQ(l.find("Bus"), std::string::npos) << l;
        if (l.rfind("Stop begin Hull", 0) == 0) hullBegan = true;
    }
    EXPECT_TRUE(hullBegan);
    // The hull rests on the ground inside the stop: the body sits half a metre above its hull.
    EXPECT_NEAR(bus->position().y, 1.5f, 0.02f);
    EXPECT_TRUE(has("Stop stay Hull @120"));
}

// ---- hooks may change the world while events are handed out --------------------------------------

// Takes every object that enters out of play; after the second it removes itself.
class Grabber : public Behaviour {
public:
    void onTriggerBegin(Object& other) override {
        names->push_back(other.name());
        other.setActive(false);
        if (names->size() == 2) world()->destroy(object());
    }
    std::vector<std::string>* names = nullptr;
};

TEST(TriggerPairs, HooksThatDeactivateAndDestroyAreSafe) {
    PhysicsWorld p;
    Object* zone = p.box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    Object* a = p.box("A", {-0.5f, 0, 0}, {0.5f, 0.5f, 0.5f});
    Object* b = p.box("B", {0.5f, 0, 0}, {0.5f, 0.5f, 0.5f});
    p.listen(a);
    p.listen(b);
    std::vector<std::string> names;
    p.w.addComponent<Grabber>(zone)->names = &names;
    p.w.frame(0);
    // A left the world during its own begin; B's begin still came, and neither heard it while inactive.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    a->setActive(true);
    p.run(3);  // the zone is gone and its pairs with it
    EXPECT_EQ(p.log, std::vector<std::string>{});
}

// ---- two identical runs ---------------------------------------------------------------------------

std::string scriptedRun() {
    PhysicsWorld p;
    p.box("Ground", {0, -0.5f, 0}, {30, 1, 30});
    p.listen(p.box("Pit", {0, 0.5f, 0}, {3, 1, 3}, true));
    Object* pusher = p.box("Pusher", {-6, 0.6f, 0}, {1, 1, 4});
    p.body(pusher, BodyKind::Kinematic);
    for (int i = 0; i < 8; ++i) {
        Object* o = p.w.createObject("Drop" + std::to_string(i));
        o->setPosition(
            {-2.0f + 0.55f * static_cast<float>(i), 2.0f + 0.7f * static_cast<float>(i), 0.3f * (i % 3)});
        o->setEulerAngles({10.0f * i, 25.0f * i, 5.0f});
        if (i % 3 == 0) p.w.addComponent<BoxCollider>(o)->setSize({0.6f, 0.4f, 0.8f});
        if (i % 3 == 1) p.w.addComponent<SphereCollider>(o)->setRadius(0.3f);
        if (i % 3 == 2) p.w.addComponent<CapsuleCollider>(o)->setHeight(1.2f);
        p.body(o, BodyKind::Dynamic)->setDrag(0.2f * (i % 2));
        p.listen(o);
    }
    std::string out;
    for (int f = 0; f < 240; ++f) {
        pusher->setPosition({-6.0f + 0.04f * static_cast<float>(f), 0.6f, 0});
        p.w.frame(0);
    }
    for (const auto& l : p.log) out += l + "\n";
    for (Object* r : p.w.roots()) {
        char buf[160];
        glm::vec3 x = r->position();
        glm::quat q = r->rotation();
        std::snprintf(buf, sizeof buf, "%s %a %a %a %a %a %a %a\n", r->name().c_str(), x.x, x.y, x.z, q.w,
                      q.x, q.y, q.z);
        out += buf;
    }
    return out;
}

TEST(TriggerPairs, IdenticalRunsGiveIdenticalEventsAndPlaces) {
    std::string first = scriptedRun();
    std::string second = scriptedRun();
    EXPECT_NE(first.find("begin"), std::string::npos);
    EXPECT_NE(first.find("end"), std::string::npos);  // the pusher sweeps some out of the pit
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace kb::test
