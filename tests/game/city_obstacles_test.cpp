// What stands on the city's pavements is solid and the kerb is not: driven with the accelerator held
// at a lamp post, a tree and a shelter, the bus stops against each with its nose short of it; driven
// at the kerb at a slant it climbs onto the pavement, and from there back down onto the road; along the
// city's wall it slides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "city_game.hpp"
#include "engine/platform/input.hpp"
#include "packages/vehicle/vehicle_controller.hpp"

namespace kb::game {
namespace {

constexpr float kNose = 6.0f;  // the bus's front face ahead of its centre
constexpr float kPavement = 0.15f;

class CityStreet : public test::CityScene {
protected:
    void SetUp() override {
        test::CityScene::SetUp();
        ASSERT_NO_FATAL_FAILURE(loadCity(0));
        ASSERT_NO_FATAL_FAILURE(startDriving());
        bus_ = gameplay_->Player.get();
        vehicle_ = bus_->getComponent<VehicleController>();
    }
    void place(glm::vec3 at, float yawDegrees) {
        bus_->setPosition(at);
        bus_->setRotation(glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)));
        frames(2);
    }
    float yawOf(const Object& o) const {
        const glm::vec3 f = o.forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }

    Object* bus_ = nullptr;
    VehicleController* vehicle_ = nullptr;
};

TEST_F(CityStreet, ALampPostATreeAndAShelterEachStopTheBus) {
    struct Case {
        const char* what;
        const char* path;
        glm::vec2 from;       // where the bus starts, in the object's frame (x right, z ahead); it faces +z
        bool ownFrame;        // else the world's frame, facing +Z
        bool turned = false;  // the bus faces the other way (-z)
    };
    const Case cases[] = {
        // From the road up the kerb at the junction's corner, into the post 0.7 m left of the bus's middle.
        {"a lamp post", "City/Street/Lamp0", {0.7f, -14}, false},
        {"a tree", "City/Street/Tree12", {-0.6f, -15}, false},
        // Along the pavement into the end of the level's own shelter, from the side away from the
        // kiosk that stands behind it.
        {"a shelter", "Levels/L1/Shelter", {-0.3f, 15}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Object* thing = world().find(c.path);
        ASSERT_NE(thing, nullptr) << c.path;
        // The passengers waiting by the shelter step aside.
        if (Object* level = thing->parent())
            for (std::size_t i = 0; i < level->childCount(); ++i)
                if (level->child(i)->name().rfind("Walker", 0) == 0) level->child(i)->setActive(false);
        const glm::vec3 o = thing->position();
        const float yaw = c.ownFrame ? yawOf(*thing) : 0;
        const glm::quat turn = glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0));
        place(o + turn * glm::vec3(c.from.x, 0.3f, c.from.y), c.turned ? yaw + 180 : yaw);
        Input::setKey(Key::Up, true);
        float nearest = 1e9f;
        for (int i = 0; i < 60 * 8; ++i) {
            app_->frame();
            nearest = std::min(nearest, glm::dot(o - bus_->position(), bus_->forward()));
        }
        Input::setKey(Key::Up, false);
        EXPECT_GT(nearest, kNose - 0.3f) << "the bus's nose went into it";
        EXPECT_LT(nearest, kNose + 3) << "the bus never got to it";
        EXPECT_LT(std::abs(vehicle_->speedKmh()), 2) << "not stopped by it";
        EXPECT_GT((bus_->rotation() * glm::vec3(0, 1, 0)).y, 0.97f) << "tipped";
        frames(60);
    }
}

// On the keys, slanting at the kerb from the lane, the wheels climb it; slanting the other way from the
// pavement, they come down. Neither holds the bus back nor steers it along the kerb.
TEST_F(CityStreet, TheKerbIsAStepTheWheelsClimbNotAWall) {
    struct Case {
        const char* what;
        glm::vec3 from;
        float yaw;
        bool endsUp;  // on the pavement, else on the road
    };
    // The street along Z at x = 40: its east kerb at x = 45, the pavement beyond it to x = 51.
    const Case cases[] = {
        {"up, from the lane at 25 degrees", {42.5f, 0.02f, -12}, 25, true},
        // Between the trees at z = -13 and 13, its tail clear of the building line at x = 51.
        {"down, from the pavement at 18 degrees", {47.5f, kPavement + 0.02f, -4}, -18, false},
        {"up, nearly along it at 10 degrees", {43.0f, 0.02f, -12}, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        place(c.from, c.yaw);
        const glm::vec3 start = bus_->position();
        Input::setKey(Key::Up, true);
        frames(60 * 4);
        Input::setKey(Key::Up, false);
        const glm::vec3 p = bus_->position(), front = p + bus_->forward() * 4.2f;
        EXPECT_GT(glm::distance(glm::vec2(p.x, p.z), glm::vec2(start.x, start.z)), 10)
            << "held back by the kerb";
        EXPECT_NEAR(yawOf(*bus_), c.yaw, 6) << "steered by the kerb";
        if (c.endsUp)
            EXPECT_GT(front.x, 45.5f) << "the front wheels are not up";
        else
            EXPECT_LT(front.x, 44.5f) << "the front wheels are not down";
        // On its four wheels once it has settled: a wheel that has just come over the kerb's edge may
        // still be in the air for a few frames.
        int onGround = 0;
        for (int i = 0; i < 30 && onGround < 4; ++i) {
            app_->frame();
            onGround = vehicle_->wheelsOnGround();
        }
        EXPECT_EQ(onGround, 4);
        Input::setKey(Key::Down, true);
        frames(120);
        Input::setKey(Key::Down, false);
    }
}

// Run at a slant against the wall round the city on its outer pavement, the bus slides along it, as
// a body on tyres would, and does not stick to it and creep.
TEST_F(CityStreet, AgainstTheWallTheBusSlidesAlongIt) {
    // The wall's inner face at x = 133; the bus 12 degrees into it.
    place({130.4f, kPavement + 0.02f, -20}, 12);
    Input::setKey(Key::Up, true);
    frames(60 * 5);
    Input::setKey(Key::Up, false);
    const glm::vec3 p = bus_->position();
    EXPECT_GT(p.z, -5) << "stuck to the wall";
    EXPECT_LT(p.x, 133) << "through the wall";
}

}  // namespace
}  // namespace kb::game
