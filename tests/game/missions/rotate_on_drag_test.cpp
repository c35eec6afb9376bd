// The showroom's drag-to-turn: a drag turns the object about the world's axes by the pointer's travel,
// and with no pointer down it spins about its own up axis.
#include "game/missions/rotate_on_drag.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/world.hpp"
#include "engine/platform/input.hpp"
#include "game/missions/register.hpp"
#include "tests/support/engine_guards.hpp"

namespace kb::game::test {
namespace {

const glm::vec3 kUp(0, 1, 0), kRight(1, 0, 0);

glm::quat degreesAbout(float deg, const glm::vec3& axis) {
    return glm::angleAxis(glm::radians(deg), axis);
}

// Whether two rotations turn things the same way, within a hundredth of a degree.
::testing::AssertionResult sameRotation(const glm::quat& a, const glm::quat& b) {
    const float deg = glm::degrees(2 * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
    if (deg < 0.01f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ by " << deg << " degrees";
}

// An object tipped forward by 30 degrees, so turning about the world's up axis and about its own differ.
struct DragWorld {
    DragWorld() {
        registerGameTypes();
        w.clock().setFixedFrameStep(1.0 / 60);
        Object* o = w.createObject("Bus");
        o->setRotation(tipped);
        turner = w.addComponent<RotateOnDrag>(o);
        frame();  // start hooks, and the first idle step
        o->setRotation(tipped);
    }
    void frame() {
        Input::beginFrame();
        w.frame(0);
    }
    void pointer(glm::vec2 at, bool down) {
        Input::beginFrame();
        Input::setPointer(at, down);
        w.frame(0);
    }
    glm::quat rotation() const { return turner->object()->rotation(); }

    kb::test::QuietLog quiet;
    kb::test::InputGuard input;
    World w;
    const glm::quat tipped = degreesAbout(30, kRight);
    RotateOnDrag* turner = nullptr;
};

TEST(RotateOnDrag, ADragTurnsAboutTheWorldAxesByFiveDegreesPerHundredPixels) {
    struct Case {
        const char* what;
        glm::vec2 to;  // from (600, 360), in window pixels (y down)
        glm::quat turn;
    };
    const Case cases[] = {
        {"right", {700, 360}, degreesAbout(5, kUp)},
        {"left", {560, 360}, degreesAbout(-2, kUp)},
        {"up the screen", {600, 260}, degreesAbout(-5, kRight)},
        {"down and right", {650, 400}, degreesAbout(2, kRight) * degreesAbout(2.5f, kUp)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DragWorld d;
        d.pointer({600, 360}, true);
        EXPECT_TRUE(sameRotation(d.rotation(), d.tipped)) << "going down does not turn it";
        d.pointer(c.to, true);
        EXPECT_TRUE(sameRotation(d.rotation(), c.turn * d.tipped));
        d.pointer(c.to, true);
        EXPECT_TRUE(sameRotation(d.rotation(), c.turn * d.tipped)) << "a finger held still turns nothing";
    }
}

TEST(RotateOnDrag, LeftAloneItSpinsAboutItsOwnUpAxisFiveDegreesASecond) {
    DragWorld d;
    d.pointer({600, 360}, true);
    d.pointer({700, 360}, true);
    const glm::quat dragged = degreesAbout(5, kUp) * d.tipped;
    d.pointer({700, 360}, false);  // let go: this frame already spins
    for (int i = 1; i < 60; ++i) d.frame();
    EXPECT_TRUE(sameRotation(d.rotation(), dragged * degreesAbout(5, kUp)));

    d.w.clock().setTimeScale(0);
    d.frame();
    EXPECT_TRUE(sameRotation(d.rotation(), dragged * degreesAbout(5, kUp))) << "no game time, no spin";
}

}  // namespace
}  // namespace kb::game::test
