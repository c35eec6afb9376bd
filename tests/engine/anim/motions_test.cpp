// Motions that animator flags play: poses reached in their time and back, the last flag set true
// winning, looping walks, paused time, and what scene data may say.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/core/field_json.hpp"
#include "engine/core/world.hpp"

namespace kb {
namespace {

// A bus with a door child; the bus's animator swings the door open on "open" and back on "close".
struct Doors {
    World w;
    Object* bus;
    Object* door;
    Animator* anim;
    Doors() {
        registerAnimTypes();
        // Each frame then moves game time by 1/60 s even though frames() passes 0, so the 0.6 s
        // motions take 36 frames.
        w.clock().setFixedFrameStep(1.0 / 60);
        bus = w.createObject("Bus");
        bus->setPosition({10, 0, 0});
        door = w.createObject("Door", bus);
        // This is the rest pose: the close motion returns here and isClosed() compares with it, so
        // the two must change together.
        door->setLocalPosition({1.25f, 1.4f, 4});
        anim = w.addComponent<Animator>(bus);
        AnimMotion open;
        open.flag = "open";
        open.target = ObjectRef(door);
        // Both flags are set because this motion moves and turns the door; close leaves them unset
        // and so names no pose.
        open.hasPosition = open.hasRotation = true;
        open.position = {1.6f, 1.4f, 4.6f};
        open.rotation = {0, 90, 0};
        open.seconds = 0.6f;
        AnimMotion close;  // no pose: back to where the scene put the door
        close.flag = "close";
        close.target = ObjectRef(door);
        close.seconds = 0.6f;
        anim->setMotions({open, close});
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) w.frame(0);
    }
    // The open and closed positions lie about 0.69 apart, so a door in mid-swing makes both this
    // and isClosed() false.
    bool isOpen() const { return glm::distance(door->localPosition(), glm::vec3(1.6f, 1.4f, 4.6f)) < 1e-4f; }
    bool isClosed() const { return glm::distance(door->localPosition(), glm::vec3(1.25f, 1.4f, 4)) < 1e-4f; }
};

float yawOf(const Object* o) {
    // Turns the forward axis and measures its heading in the xz plane: a turn of 90 degrees about
    // y takes (0, 0, 1) to (1, 0, 0), and atan2(1, 0) gives 90.
    const glm::vec3 f = o->localRotation() * glm::vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}

TEST(AnimatorMotions, APoseIsReachedInItsSecondsAndLeftTheSameWay) {
    Doors d;
    d.frames(5);
    EXPECT_TRUE(d.isClosed());
    d.anim->setBool("open", true);
    d.frames(18);  // half way in time, and so half way along (the easing is symmetric)
    // The x runs from 1.25 to 1.6, and 18 of 36 frames put it at 1.25 + 0.35 / 2 = 1.425.
    EXPECT_NEAR(d.door->localPosition().x, 1.425f, 0.01f);
    EXPECT_NEAR(yawOf(d.door), 45, 1);
    d.frames(17);
    EXPECT_FALSE(d.isOpen());  // one frame short of 0.6 s
    d.frames(1);
    EXPECT_TRUE(d.isOpen());
    EXPECT_NEAR(yawOf(d.door), 90, 0.01f);
    d.frames(60);
    EXPECT_TRUE(d.isOpen());

    // Clearing the flag alone brings the door back, in the same 0.6 s; "close" is not set in this
    // test.
    d.anim->setBool("open", false);
    d.frames(36);
    EXPECT_TRUE(d.isClosed());
    EXPECT_NEAR(yawOf(d.door), 0, 0.01f);
    // The animator moves its targets only: the bus stays where it is.
    EXPECT_EQ(d.bus->position(), glm::vec3(10, 0, 0));
}

TEST(AnimatorMotions, StandStillWhileGameTimeDoes) {
    Doors d;
    d.anim->setBool("open", true);
    d.frames(18);
    const glm::vec3 half = d.door->localPosition();
    d.w.clock().setTimeScale(0);
    d.frames(120);
    EXPECT_EQ(d.door->localPosition(), half);
    d.w.clock().setTimeScale(0.5);
    // Added to the 18 frames before the pause, they make up the 36 that the swing needs.
    d.frames(36);  // 18 frames' worth of game time
    EXPECT_TRUE(d.isOpen());
}

// Of the flags set true, the one set last wins; a flag set false stops counting.
TEST(AnimatorMotions, TheLastFlagSetTrueWins) {
    struct Write {
        const char* flag;
        bool on;
    };
    struct Case {
        const char* name;
        std::vector<Write> writes;
        bool open;
    };
    // In the second case open is already true when it is set again, yet that write makes it the
    // latest, so it beats close. In the last case clearing open leaves close as the one flag still
    // true.
    const Case cases[] = {
        {"PickUpLeavesBothTrueAndClosed", {{"open", true}, {"close", true}}, false},
        {"OpenAgainWithCloseStillTrue", {{"open", true}, {"close", true}, {"open", true}}, true},
        {"DropOffOpensAndClearsClose",
         {{"open", true}, {"close", true}, {"open", true}, {"close", false}},
         true},
        {"DoorOpenButton", {{"close", false}, {"open", true}}, true},
        {"DoorCloseButton", {{"open", true}, {"open", false}, {"close", true}}, false},
        {"OpenClearedLeavesCloseTrue", {{"close", true}, {"open", true}, {"open", false}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doors d;
        d.frames(1);
        for (const Write& wr : c.writes) {
            d.anim->setBool(wr.flag, wr.on);
            d.frames(10);  // each write lands mid-swing of the one before
        }
        d.frames(60);
        EXPECT_EQ(d.isOpen(), c.open);
        // Both ends are checked because a door stuck half way is neither open nor closed.
        EXPECT_EQ(d.isClosed(), !c.open);
    }
}

TEST(AnimatorMotions, AWalkBobsAndSwaysWhileOnAndSettlesWhenOff) {
    registerAnimTypes();
    World w;
    w.clock().setFixedFrameStep(1.0 / 60);
    Object* walker = w.createObject("Walker");
    Object* body = w.createObject("Body", walker);
    body->setLocalPosition({0, 0.9f, 0});
    auto* anim = w.addComponent<Animator>(walker);
    AnimMotion walk;
    walk.flag = "walk";
    walk.target = ObjectRef(body);
    walk.hasPosition = walk.hasRotation = true;
    // With a cycle the position is an offset from the rest pose, not a pose to reach: the body
    // peaks at 0.9 + 0.06 = 0.96.
    walk.position = {0, 0.06f, 0};
    walk.rotation = {0, 0, 5};
    // For a loop this is the fade in and out: 0.2 s is 12 frames, the ones skipped below.
    walk.seconds = 0.2f;
    walk.cycle = 0.8f;
    anim->setMotions({walk});
    anim->setBool("walk", true);
    float low = 10, high = -10, swayLeft = 0, swayRight = 0;
    for (int i = 0; i < 240; ++i) {
        w.frame(0);
        if (i < 12) continue;  // fading in
        low = std::min(low, body->localPosition().y);
        high = std::max(high, body->localPosition().y);
        // Tilting about z moves the up vector sideways, so up.x swings between minus and plus
        // sin(5 degrees), about 0.087.
        const glm::vec3 up = body->localRotation() * glm::vec3(0, 1, 0);
        swayLeft = std::min(swayLeft, up.x);
        swayRight = std::max(swayRight, up.x);
    }
    EXPECT_NEAR(low, 0.9f, 0.01f);
    EXPECT_NEAR(high, 0.96f, 0.003f);
    EXPECT_NEAR(swayRight, std::sin(glm::radians(5.0f)), 0.005f);
    EXPECT_NEAR(swayLeft, -std::sin(glm::radians(5.0f)), 0.005f);
    anim->setBool("walk", false);
    for (int i = 0; i < 30; ++i) w.frame(0);
    EXPECT_NEAR(body->localPosition().y, 0.9f, 1e-5f);
    EXPECT_NEAR(glm::dot(body->localRotation(), glm::quat(1, 0, 0, 0)), 1, 1e-6f);
}

// Two legs on one walk, half a cycle apart: when one swings forward the other swings back.
TEST(AnimatorMotions, APhaseSetsALoopAheadOfTheOthers) {
    registerAnimTypes();
    World w;
    w.clock().setFixedFrameStep(1.0 / 60);
    Object* walker = w.createObject("Walker");
    Object* legs[2] = {w.createObject("LegL", walker), w.createObject("LegR", walker)};
    auto* anim = w.addComponent<Animator>(walker);
    std::vector<AnimMotion> motions;
    for (int i = 0; i < 2; ++i) {
        AnimMotion m;
        m.flag = "walk";
        m.target = ObjectRef(legs[i]);
        m.hasRotation = true;
        m.rotation = {25, 0, 0};
        // No fade, so the legs swing at full width from the first frame.
        m.seconds = 0;
        m.cycle = 0.8f;
        // The phase is a fraction of the cycle: 0.5 puts the second leg 0.4 s ahead.
        m.phase = i * 0.5f;
        motions.push_back(m);
    }
    anim->setMotions(motions);
    anim->setBool("walk", true);
    float widest = 0;
    for (int i = 0; i < 48; ++i) {
        w.frame(0);
        // The z part of the leg's down vector tells how far the foot is swung forward or back.
        const float a = (legs[0]->localRotation() * glm::vec3(0, -1, 0)).z;
        const float b = (legs[1]->localRotation() * glm::vec3(0, -1, 0)).z;
        EXPECT_NEAR(a, -b, 1e-4f);
        // Two legs standing still would also pass the check above, so the widest swing is measured
        // too.
        widest = std::max(widest, std::abs(a));
    }
    EXPECT_NEAR(widest, std::sin(glm::radians(25.0f)), 0.01f);
}

// Scene data: a motion is checked key by key and every fault is reported where it is.
class Collect : public BindContext {
public:
    Object* self = nullptr;
    std::vector<std::string> errors;
    Object* resolveObject(const std::string& path) override {
        // Only the door resolves, so "./Nope" yields the missing object error. The table accepts
        // "." although this returns null for it.
        return path == "./Door" && self ? self->findChild("Door") : nullptr;
    }
    Asset* resolveAsset(const std::string&, const std::string&) override { return nullptr; }
    // The setter extends pointer as it goes down into the value, from "/motions" to, say,
    // "/motions/0/phase", which places the fault.
    void error(const std::string& reason) override { errors.push_back(pointer + ": " + reason); }
};

TEST(AnimatorMotions, SceneDataIsCheckedWhereItIsWrong) {
    Doors d;
    struct Case {
        const char* json;
        const char* error;  // null: accepted
    };
    const Case cases[] = {
        {R"([{"flag": "open", "target": "./Door", "position": [1, 2, 3], "rotation": [0, 90, 0], "seconds": 0.6}])",
         nullptr},
        {R"([{"flag": "back", "target": ".", "position": [0, 1, 2]}])", nullptr},
        {R"([{"flag": "walk", "cycle": 0.8, "position": [0, 0.05, 0]}])", nullptr},
        {R"([{"flag": "walk", "cycle": 0.8, "phase": 0.5, "rotation": [20, 0, 0]}])", nullptr},
        {R"([{"flag": "walk", "cycle": 0.8, "phase": -0.5}])",
         "/motions/0/phase: expected a number not below 0"},
        {R"([{"target": "./Door"}])", "/motions/0: a motion needs a \"flag\""},
        {R"([{"flag": "open"}, {"flag": "open", "seconds": -1}])",
         "/motions/1/seconds: expected a number not below 0"},
        {R"([{"flag": "open", "target": "./Nope"}])", "/motions/0/target: no object \"./Nope\""},
        {R"([{"flag": "open", "speed": 2}])", "/motions/0/speed: unknown motion key \"speed\""},
        {R"(["open"])", "/motions/0: expected a motion"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Collect ctx;
        ctx.self = d.bus;
        ctx.pointer = "/motions";
        const bool ok = d.anim->type()->field("motions")->set(d.anim, nlohmann::json::parse(c.json), ctx);
        EXPECT_EQ(ok, c.error == nullptr);
        if (c.error) {
            ASSERT_FALSE(ctx.errors.empty());
            // The expected text need only be a prefix: rfind with position 0 can match nowhere but
            // at the start.
            EXPECT_EQ(ctx.errors[0].rfind(c.error, 0), 0u) << ctx.errors[0];
        } else {
            // errors[0] is evaluated only when the check fails, and then there is one to read.
            EXPECT_TRUE(ctx.errors.empty()) << ctx.errors[0];
        }
    }
}

}  // namespace
}  // namespace kb
