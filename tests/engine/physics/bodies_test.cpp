// Bodies: drag, resting contact, compound parts, rays, and what scene data may set.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/field_json.hpp"
#include "tests/engine/physics/fixture.hpp"

namespace kb::test {
namespace {

constexpr double kStep = 1.0 / 60;

// ---- drag -----------------------------------------------------------------------------------------

struct DragCase {
    const char* name;
    float drag;
    int steps;
};

class Drag : public ::testing::TestWithParam<DragCase> {};

// Without gravity a body launched at 3 m/s keeps v = 3 * max(0, 1 - drag * dt)^n after n steps, and has
// moved by the sum of the speeds it had during each step.
TEST_P(Drag, FollowsTheStepRule) {
    const DragCase& c = GetParam();
    PhysicsWorld p;
    Object* o = p.box("Puck", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    RigidBody* b = p.body(o, BodyKind::Dynamic, false);
    b->setDrag(c.drag);
    b->setVelocity({3, 0, 0});
    p.run(c.steps);

    double keep = std::max(0.0, 1.0 - c.drag * kStep);
    double v = 3, x = 0;
    for (int i = 0; i < c.steps; ++i) {
        x += v * kStep;
        v *= keep;
    }
    EXPECT_NEAR(b->velocity().x, v, 1e-4);
    EXPECT_NEAR(o->position().x, x, 1e-3);
    EXPECT_NEAR(o->position().y, 0, 1e-6);
    EXPECT_EQ(b->state()["kind"], "dynamic");
    EXPECT_FLOAT_EQ(b->state()["drag"].get<float>(), c.drag);
}

INSTANTIATE_TEST_SUITE_P(Cases, Drag,
                         ::testing::Values(DragCase{"NoneKeepsSpeed", 0, 120}, DragCase{"OneStep", 5, 1},
                                           DragCase{"HalfSecond", 5, 30},
                                           // 1 - drag * dt is below zero: the body stops, it never reverses.
                                           DragCase{"StrongerThanOneStep", 100, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DragStops, ABodyWithDragComesToRestAtSpeedOverDrag) {
    PhysicsWorld p;
    Object* o = p.box("Puck", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    RigidBody* b = p.body(o, BodyKind::Dynamic, false);
    b->setDrag(5);
    b->setVelocity({3, 0, 0});
    p.run(600);
    EXPECT_EQ(b->velocity(), glm::vec3(0));
    // The steps' distances add up to v0 / drag.
    EXPECT_NEAR(o->position().x, 0.6f, 0.005f);
}

// ---- resting contact ------------------------------------------------------------------------------

struct RestCase {
    const char* name;
    std::function<void(PhysicsWorld&)> ground;  // its top face at y = 0.5
    float dropFrom;
};

class Resting : public ::testing::TestWithParam<RestCase> {};

TEST_P(Resting, ABoxOnAStaticBoxDoesNotSink) {
    const RestCase& c = GetParam();
    PhysicsWorld p;
    c.ground(p);
    Object* o = p.box("Crate", {1, c.dropFrom, 0.5f}, {1, 1, 1});
    RigidBody* b = p.body(o, BodyKind::Dynamic);
    p.run(120);
    float settled = o->position().y;
    EXPECT_NEAR(settled, 1.0f, 0.02f);
    p.run(300);
    EXPECT_NEAR(o->position().y, settled, 1e-3f);
    EXPECT_LT(glm::length(b->velocity()), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Grounds, Resting,
    ::testing::Values(RestCase{"StaticCollider",
                               [](PhysicsWorld& p) {
                                   p.box("Ground", {0, 0, 0}, {10, 1, 10});
                               },
                               1.0f},
                      RestCase{"Dropped",
                               [](PhysicsWorld& p) {
                                   p.box("Ground", {0, 0, 0}, {10, 1, 10});
                               },
                               3.0f},
                      RestCase{"StaticBody",
                               [](PhysicsWorld& p) {
                                   p.body(p.box("Ground", {0, 0, 0}, {10, 1, 10}), BodyKind::Static);
                               },
                               2.0f},
                      // A 1 m box scaled up to a floor, and one whose shape is offset from its object.
                      RestCase{"ScaledCollider",
                               [](PhysicsWorld& p) {
                                   p.box("Ground", {0, 0, 0}, {1, 1, 1})->setLocalScale({10, 1, 10});
                               },
                               2.0f},
                      RestCase{"CentredCollider",
                               [](PhysicsWorld& p) {
                                   p.box("Ground", {0, 0.5f, 0}, {10, 1, 10})
                                       ->getComponent<BoxCollider>()
                                       ->setCenter({0, -0.5f, 0});
                               },
                               2.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Kinematic, PushesDynamicBodiesAndReportsItsSpeed) {
    PhysicsWorld p;
    p.box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    Object* plow = p.box("Plow", {-3, 0.5f, 0}, {1, 1, 3});
    RigidBody* k = p.body(plow, BodyKind::Kinematic);
    Object* crate = p.box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    p.body(crate, BodyKind::Dynamic);
    for (int f = 0; f < 120; ++f) {
        plow->setPosition({-3.0f + 0.05f * static_cast<float>(f), 0.5f, 0});
        p.w.frame(0);
    }
    EXPECT_NEAR(k->velocity().x, 3.0f, 1e-3f);
    // The plow ended at x = 2.95; the crate was pushed ahead of it, not passed through.
    EXPECT_GT(crate->position().x, 3.3f);
}

// ---- parts of a body and rays ---------------------------------------------------------------------

TEST(Rays, HitTheNearestColliderAndNameItsObjectAndBody) {
    PhysicsWorld p;
    p.box("Ground", {0, 0, 0}, {20, 1, 20});
    p.box("Zone", {0, 4, 0}, {2, 2, 2}, true);
    Object* bus = p.w.createObject("Bus");
    bus->setPosition({5, 3, 0});
    RigidBody* body = p.body(bus, BodyKind::Kinematic);
    p.box("Roof", {0, 0.5f, 0}, {2, 0.2f, 2}, false, bus);

    struct Ray {
        glm::vec3 from, to;
        bool ignoreTriggers;
        const RigidBody* ignore;
        const char* object;  // null: no hit
        float y;
    };
    for (const Ray& r : {
             Ray{{0, 10, 0}, {0, -10, 0}, true, nullptr, "Ground", 0.5f},
             Ray{{0, 10, 0}, {0, -10, 0}, false, nullptr, "Zone", 5.0f},
             Ray{{5, 10, 0}, {5, -10, 0}, true, nullptr, "Roof", 3.6f},
             Ray{{5, 10, 0}, {5, -10, 0}, true, body, "Ground", 0.5f},
             Ray{{30, 10, 0}, {30, -10, 0}, true, nullptr, nullptr, 0},
         }) {
        RayHit hit;
        bool got = p.w.system<PhysicsSystem>().raycast(r.from, r.to, hit, r.ignoreTriggers, r.ignore);
        SCOPED_TRACE(r.object ? r.object : "nothing");
        ASSERT_EQ(got, r.object != nullptr);
        if (!got) continue;
        ASSERT_NE(hit.object, nullptr);
        EXPECT_EQ(hit.object->name(), r.object);
        EXPECT_NEAR(hit.point.y, r.y, 1e-3f);
        EXPECT_NEAR(hit.distance, 10 - r.y, 1e-3f);
        EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
        EXPECT_EQ(hit.body, std::string(r.object) == "Roof" ? body : nullptr);
    }

    // Moved by code and not yet stepped: the ray already sees it there.
    bus->setPosition({0, 3, 0});
    RayHit hit;
    ASSERT_TRUE(p.w.system<PhysicsSystem>().raycast({0, 10, 0}, {0, -10, 0}, hit));
    EXPECT_EQ(hit.object->name(), "Roof");
}

// A ball cast (a follow camera keeping its lens out of walls) stops where it first touches a solid
// collider: its centre one radius short of the face, triggers and the named body passed through.
TEST(SphereCasts, StopOneRadiusShortOfTheFirstSolidFace) {
    PhysicsWorld p;
    p.box("Wall", {0, 2, 10}, {20, 4, 1});  // its near face at z = 9.5
    p.box("Bay", {0, 2, 5}, {6, 4, 2}, true);
    Object* bus = p.w.createObject("Bus");
    bus->setPosition({0, 0, 3});
    RigidBody* body = p.body(bus, BodyKind::Kinematic);
    p.box("Shell", {0, 1.5f, 0}, {2.5f, 3, 2}, false, bus);  // z from 2 to 4
    struct Cast {
        const char* name;
        glm::vec3 from, to;
        float radius;
        bool ignoreTriggers;
        const RigidBody* ignore;
        const char* object;  // null: no hit
        float distance;
    };
    const Cast casts[] = {
        {"past the bus to the wall", {0, 2, 0.5f}, {0, 2, 20}, 0.5f, true, body, "Wall", 8.5f},
        {"the bus in the way", {0, 2, 0}, {0, 2, 20}, 0.5f, true, nullptr, "Shell", 1.5f},
        {"the trigger when asked", {0, 2, 0.5f}, {0, 2, 20}, 0.5f, false, body, "Bay", 3},
        // Touching the top edge 0.4 below its centre: about 0.3 short of the face (Bullet rounds a box's
        // edges by its 4 cm margin).
        {"a ball grazing the wall's top", {0, 4.4f, 0.5f}, {0, 4.4f, 20}, 0.5f, true, body, "Wall", 8.73f},
        {"a ball over it", {0, 4.6f, 0.5f}, {0, 4.6f, 20}, 0.5f, true, body, nullptr, 0},
        {"stopping short of it", {0, 2, 0.5f}, {0, 2, 8.5f}, 0.5f, true, body, nullptr, 0},
        {"no radius is a ray", {0, 2, 0.5f}, {0, 2, 20}, 0, true, body, "Wall", 9},
    };
    for (const Cast& c : casts) {
        SCOPED_TRACE(c.name);
        RayHit hit;
        const bool got =
            p.w.system<PhysicsSystem>().sphereCast(c.from, c.to, c.radius, hit, c.ignoreTriggers, c.ignore);
        ASSERT_EQ(got, c.object != nullptr);
        if (!got) continue;
        ASSERT_NE(hit.object, nullptr);
        EXPECT_EQ(hit.object->name(), c.object);
        EXPECT_NEAR(hit.distance, c.distance, 0.02f);
        EXPECT_LT(hit.normal.z, -0.5f);  // facing back along the cast
        EXPECT_EQ(hit.body, std::string(c.object) == "Shell" ? body : nullptr);
    }
}

// A wheel ray a metre long on a road box hundreds of metres wide, far from its centre, lands on the
// face to the millimetre, also on a box that is turned, and on a part of a body.
TEST(Rays, LandOnTheFaceOfALargeBoxExactly) {
    PhysicsWorld p;
    p.box("Road", {0, -0.5f, 0}, {2000, 1, 2000});
    Object* ramp = p.box("Ramp", {0, 0, 500}, {20, 2, 20});
    ramp->setRotation(glm::angleAxis(glm::radians(10.0f), glm::vec3(1, 0, 0)));
    Object* truck = p.w.createObject("Truck");
    truck->setPosition({-300, 0, 0});
    p.body(truck, BodyKind::Kinematic);
    p.box("Bed", {0, 0.5f, 0}, {2.4f, 0.2f, 400}, false, truck);
    struct Ray {
        glm::vec3 from;
        const char* object;
        float distance;
    };
    const float rampTop = 1 / std::cos(glm::radians(10.0f));  // straight down onto the turned top face
    for (const Ray& r :
         {Ray{{0, 0.75f, 0}, "Road", 0.75f}, Ray{{731.3f, 0.75f, -412.9f}, "Road", 0.75f},
          Ray{{-999, 0.75f, 999}, "Road", 0.75f}, Ray{{0, 1.75f, 500}, "Ramp", 1.75f - rampTop},
          Ray{{-300, 1.1f, 190}, "Bed", 0.5f}}) {
        RayHit hit;
        SCOPED_TRACE(r.object);
        ASSERT_TRUE(p.w.system<PhysicsSystem>().raycast(r.from, r.from - glm::vec3(0, 0.8f, 0), hit));
        EXPECT_EQ(hit.object->name(), r.object);
        EXPECT_NEAR(hit.distance, r.distance, 1e-3f);
        EXPECT_NEAR(hit.point.y, r.from.y - r.distance, 1e-3f);
    }
}

// Wheel rays take the exact face of a box straight from the broadphase; the answers stay those of
// Bullet's convex cast corrected onto the face: the nearest collider, whatever the shape, either of two
// boxes that meet at a seam, and Bullet's own answer for a ray that starts inside a box (the figures
// are those the convex cast gave).
TEST(Rays, GiveTheSameHitsOnEveryShape) {
    PhysicsWorld p;
    p.box("RoadA", {-10, -0.5f, 0}, {20, 1, 10});
    p.box("RoadB", {10, -0.5f, 0}, {20, 1, 10});
    p.box("Kerb", {0, 0.075f, 4.9f}, {40, 0.15f, 0.2f});
    Object* turned = p.box("Crate", {-5, 0.5f, -3}, {1, 1, 1});
    turned->setRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)));
    Object* ball = p.w.createObject("Ball");
    ball->setPosition({5, 1, -3});
    p.w.addComponent<SphereCollider>(ball)->setRadius(0.5f);
    Object* post = p.w.createObject("Post");
    post->setPosition({8, 1, -3});
    auto* capsule = p.w.addComponent<CapsuleCollider>(post);
    capsule->setRadius(0.25f);
    capsule->setHeight(2);
    p.box("Zone", {0, 0.5f, -3}, {2, 1, 2}, true);
    Object* bus = p.w.createObject("Bus");
    bus->setPosition({-12, 1, 2});
    RigidBody* body = p.body(bus, BodyKind::Kinematic);
    p.box("Shell", {0, 0.5f, 0}, {2.5f, 1, 6}, false, bus);
    p.run(1);

    struct Ray {
        const char* name;
        glm::vec3 from, to;
        const RigidBody* ignore;
        const char* object;  // null: no hit
        float distance;
        glm::vec3 normal;
    };
    const float crateFace = std::sqrt(0.5f);  // half the crate's diagonal
    const Ray rays[] = {
        {"a wheel on the road", {3, 0.8f, 0}, {3, -0.2f, 0}, nullptr, "RoadB", 0.8f, {0, 1, 0}},
        // Either road at their seam: the two faces are one plane.
        {"the seam of two roads", {0, 0.8f, 0}, {0, -0.2f, 0}, nullptr, "RoadA|RoadB", 0.8f, {0, 1, 0}},
        {"a wheel on the kerb", {1, 0.8f, 4.9f}, {1, -0.2f, 4.9f}, nullptr, "Kerb", 0.65f, {0, 1, 0}},
        {"into the kerb's side", {1, 0.1f, 3}, {1, 0.1f, 6}, nullptr, "Kerb", 1.8f, {0, 0, -1}},
        {"a face of the turned crate",
         {-7, 0.5f, -3.2f},
         {-3, 0.5f, -3.2f},
         nullptr,
         "Crate",
         2.2f - crateFace,
         {-std::sqrt(0.5f), 0, -std::sqrt(0.5f)}},
        {"a ball", {5, 3, -3}, {5, 0, -3}, nullptr, "Ball", 1.5f, {0, 1, 0}},
        {"a capsule's side", {6, 1, -3}, {9, 1, -3}, nullptr, "Post", 1.75f, {-1, 0, 0}},
        {"through a trigger", {-0.5f, 2, -3}, {-0.5f, -0.5f, -3}, nullptr, "RoadA", 2, {0, 1, 0}},
        {"a part of a body", {-12, 3, 2}, {-12, 0, 2}, nullptr, "Shell", 1, {0, 1, 0}},
        {"its own body skipped", {-12, 3, 2}, {-12, -0.5f, 2}, body, "RoadA", 3, {0, 1, 0}},
        {"short of the road", {3, 2, 0}, {3, 1, 0}, nullptr, nullptr, 0, {}},
        {"beside the road", {0, 0.8f, 5.3f}, {0, -0.2f, 5.3f}, nullptr, nullptr, 0, {}},
    };
    for (const Ray& r : rays) {
        SCOPED_TRACE(r.name);
        RayHit hit;
        const bool got = p.w.system<PhysicsSystem>().raycast(r.from, r.to, hit, true, r.ignore);
        ASSERT_EQ(got, r.object != nullptr);
        if (!got) continue;
        ASSERT_NE(hit.object, nullptr);
        if (std::string(r.object).find('|') != std::string::npos)
            EXPECT_NE(std::string(r.object).find(hit.object->name()), std::string::npos)
                << hit.object->name();
        else
            EXPECT_EQ(hit.object->name(), r.object);
        EXPECT_NEAR(hit.distance, r.distance, 0.02f);
        EXPECT_GT(glm::dot(hit.normal, r.normal), 0.99f);
    }

    // Starting inside a box: Bullet's answer, as before, which does not see the box from inside.
    RayHit inside;
    EXPECT_FALSE(p.w.system<PhysicsSystem>().raycast({3, -0.5f, 0}, {3, -2, 0}, inside));
}

TEST(Parts, ABodyRemovedLeavesItsCollidersStatic) {
    PhysicsWorld p;
    p.box("Ground", {0, 0, 0}, {20, 1, 20});
    Object* shelf = p.box("Shelf", {0, 2, 0}, {2, 0.2f, 2});
    RigidBody* b = p.body(shelf, BodyKind::Dynamic);
    p.w.frame(0);
    p.w.removeComponent(b);
    p.w.frame(0);
    float y = shelf->position().y;
    Object* crate = p.box("Crate", {0, 3, 0}, {0.5f, 0.5f, 0.5f});
    p.body(crate, BodyKind::Dynamic);
    p.run(120);
    EXPECT_FLOAT_EQ(shelf->position().y, y);                    // no longer falls
    EXPECT_NEAR(crate->position().y, y + 0.1f + 0.25f, 0.02f);  // and holds the crate up
}

// ---- scene data -----------------------------------------------------------------------------------

class Errors : public BindContext {
public:
    Object* resolveObject(const std::string&) override { return nullptr; }
    Asset* resolveAsset(const std::string&, const std::string&) override { return nullptr; }
    void error(const std::string& reason) override { errors.push_back(pointer + ": " + reason); }
    std::vector<std::string> errors;
};

struct FieldCase {
    const char* type;
    const char* field;
    json value;
    const char* error;  // part of the message, or null when the value is fine
};

class SceneFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(SceneFields, AcceptOrExplain) {
    const FieldCase& c = GetParam();
    registerPhysicsTypes();
    registerPhysicsTypes();  // a second call changes nothing
    const TypeInfo* t = TypeRegistry::get().find(c.type);
    ASSERT_NE(t, nullptr);
    const FieldInfo* f = t->field(c.field);
    ASSERT_NE(f, nullptr) << c.field;
    World w;
    Object* o = w.createObject("Thing");
    Component* comp = w.addComponent(o, t->create());
    Errors ctx;
    ctx.pointer = "/objects/0/components/0/" + std::string(c.field);
    bool ok = f->set(comp, c.value, ctx);
    if (!c.error) {
        EXPECT_TRUE(ok);
        EXPECT_TRUE(ctx.errors.empty());
        EXPECT_EQ(f->get(comp), c.value);
    } else {
        EXPECT_FALSE(ok);
        ASSERT_EQ(ctx.errors.size(), 1u);
        EXPECT_NE(ctx.errors[0].find(ctx.pointer + ": "), std::string::npos) << ctx.errors[0];
        EXPECT_NE(ctx.errors[0].find(c.error), std::string::npos) << ctx.errors[0];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, SceneFields,
    ::testing::Values(FieldCase{"RigidBody", "kind", "kinematic", nullptr},
                      FieldCase{"RigidBody", "kind", "static", nullptr},
                      FieldCase{"RigidBody", "kind", "flying", "\"static\", \"kinematic\" or \"dynamic\""},
                      FieldCase{"RigidBody", "kind", 2, "body kind"},
                      FieldCase{"RigidBody", "mass", 1200, nullptr},
                      FieldCase{"RigidBody", "mass", 0, "above 0"},
                      FieldCase{"RigidBody", "drag", 0.5, nullptr},
                      FieldCase{"RigidBody", "drag", -1, "not below 0"},
                      FieldCase{"RigidBody", "useGravity", false, nullptr},
                      FieldCase{"BoxCollider", "size", json::array({1, 2, 3}), nullptr},
                      FieldCase{"BoxCollider", "center", json::array({0, 1, 0}), nullptr},
                      FieldCase{"BoxCollider", "isTrigger", true, nullptr},
                      FieldCase{"SphereCollider", "radius", -0.5, "not below 0"},
                      FieldCase{"CapsuleCollider", "radius", 0.25, nullptr},
                      FieldCase{"CapsuleCollider", "height", "tall", "number"},
                      FieldCase{"CapsuleCollider", "isTrigger", true, nullptr}));

}  // namespace
}  // namespace kb::test
