// The scenes' small behaviours: which tags the checkpoint and the removal volume answer, the lightning's
// timings and restart, the map toggle, the scrolling texture, the rotation lock, the fake wheel and the
// spinner.
#include "game/missions/scene_behaviours.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/world.hpp"
#include "engine/render/material.hpp"
#include "engine/time/random.hpp"
#include "tests/game/missions/city_world.hpp"

namespace kb::game::test {
namespace {

// Checks each small scene behaviour in a world built from code, with no scene file loaded. Each
// test makes its own world, adds the component under test to bare objects, and then advances frame
// by frame, so results depend on simulated time and not on the machine's speed. One frame is a
// sixtieth of a second, and lengths in seconds are turned into whole frames. State is read between
// frames, which is why timing checks allow a frame of slack.
struct BehaviourWorld {
    GlobalsGuard guard;
    World w;
    std::size_t cursor = Log::total();

    BehaviourWorld() { w.clock().setFixedFrameStep(1.0 / 60); }
    Object* make(const std::string& name, const std::string& tag = "") {
        Object* o = w.createObject(name);
        o->setTag(tag);
        return o;
    }
    void seconds(double s) {
        // Adding a half rounds to the nearest frame, so 1.5 s gives 90 frames even if the product
        // lands just below 90.
        for (int i = 0, n = static_cast<int>(s * 60 + 0.5); i < n; ++i) w.frame(0);
    }
};

TEST(TagVolumes, EachAnswersOnlyItsOwnTag) {
    // The near misses matter here: a suffix as in "Men0" or a lower-case "player" must not match.
    const char* tags[] = {"Player", "Men", "Men0", "Men9", "player", "Untagged", ""};
    for (const char* tag : tags) {
        SCOPED_TRACE(std::string("tag \"") + tag + "\"");
        BehaviourWorld bw;
        Object* checkpoint = bw.make("Checkpoint");
        bw.w.addComponent<cp>(checkpoint);
        Object* volume = bw.make("Volume");
        bw.w.addComponent<Destroy>(volume);
        Object* visitor = bw.make("Visitor", tag);
        Object* child = bw.w.createObject("Wheel", visitor);
        // The visitor may be destroyed below, so its fate is read through references that turn
        // null; the raw pointers must not be used after that.
        ObjectRef visitorRef(visitor), childRef(child);
        bw.w.frame(0);
        bw.w.dispatchTriggerBegin(checkpoint, visitor);
        bw.w.dispatchTriggerBegin(volume, visitor);
        bw.w.frame(0);
        const std::string t = tag;
        // Comparing two conditions checks both directions: the component has to go for "Men" and
        // has to stay for every other tag.
        EXPECT_EQ(checkpoint->getComponent<cp>() == nullptr, t == "Men");
        EXPECT_EQ(visitorRef.get() == nullptr, t == "Player");
        EXPECT_EQ(childRef.get() == nullptr, t == "Player");
        EXPECT_NE(volume->getComponent<Destroy>(), nullptr);
        EXPECT_TRUE(checkpoint->activeSelf());
    }
}

// Flash times: when the flash was shown and hidden, and when the thunder played, in seconds.
struct FlashLog {
    std::vector<double> shown, hidden, thunder;
};

// Compares the state after each frame with that of the frame before and logs the changes. A flash
// already lit at the call is not logged as shown, and a change that reverses within one frame goes
// unseen.
FlashLog watchLightning(BehaviourWorld& bw, Object& flash, AudioSource& source, double seconds) {
    FlashLog log;
    bool was = flash.activeSelf();
    int shots = source.oneShots();
    for (int i = 0, n = static_cast<int>(seconds * 60); i < n; ++i) {
        bw.w.frame(0);
        const double t = bw.w.clock().now();
        if (flash.activeSelf() != was) (flash.activeSelf() ? log.shown : log.hidden).push_back(t);
        was = flash.activeSelf();
        if (source.oneShots() != shots) log.thunder.push_back(t);
        shots = source.oneShots();
    }
    return log;
}

TEST(LightningFlashes, WaitsStayInTheirRangesAndARestartBeginsAgain) {
    BehaviourWorld bw;
    // A fixed seed makes the random waits the same on every run.
    Random::seed(1234);
    AudioClip& a = bw.w.addAsset<AudioClip>("thunderA");
    AudioClip& b = bw.w.addAsset<AudioClip>("thunderB");
    Object* flash = bw.make("Flash");
    // Starting dark makes the first logged change a show, so index i means the same flash in all
    // three lists.
    flash->setActive(false);
    Object* sky = bw.make("Sky");
    auto* source = bw.w.addComponent<AudioSource>(sky);
    auto* lightning = bw.w.addComponent<Lightning>(sky);
    lightning->offMin = 1;
    lightning->offMax = 3;
    lightning->lightning = ObjectRef(flash);
    lightning->Thunder = {&a, &b};
    // Enabled again when the object was built: the sequence starts on enable.
    lightning->setEnabled(false);
    lightning->setEnabled(true);
    const double start = bw.w.clock().now();
    FlashLog log = watchLightning(bw, *flash, *source, 60);
    // A change is seen only at the end of a frame, so each measured interval may be off by one
    // frame; the small extra absorbs rounding.
    const double frame = 1.0 / 60 + 1e-6;
    // The longest cycle is about 3 + 2 + 0.1 = 5.1 s, so 60 s has room for more than ten flashes.
    ASSERT_GE(log.shown.size(), 10u);
    EXPECT_GE(log.shown[0] - start, 1 - frame);
    EXPECT_LE(log.shown[0] - start, 3 + frame);
    // Holds as long as the watch does not end between a thunder and its hide; the seed, the ranges
    // and the duration together decide where it ends.
    ASSERT_EQ(log.thunder.size(), log.hidden.size());
    for (std::size_t i = 0; i < log.hidden.size(); ++i) {
        const double thunderAfter = log.thunder[i] - log.shown[i];
        const double lit = log.hidden[i] - log.thunder[i];
        EXPECT_GE(thunderAfter, 0.25 - frame) << i;
        EXPECT_LE(thunderAfter, 2 + frame) << i;
        EXPECT_GE(lit, 0.05 - frame) << i;
        EXPECT_LE(lit, 0.1 + frame) << i;
        // The last hide may have no later flash to measure against.
        if (i + 1 < log.shown.size()) {
            EXPECT_GE(log.shown[i + 1] - log.hidden[i], 1 - frame) << i;
            EXPECT_LE(log.shown[i + 1] - log.hidden[i], 3 + frame) << i;
        }
    }
    // Disabled mid-flash it goes dark and stops; enabled it waits the off time before the next flash.
    while (!flash->activeSelf()) bw.w.frame(0);
    lightning->setEnabled(false);
    EXPECT_FALSE(flash->activeSelf());
    // Ten seconds is well past the longest wait of 3 s, so a sequence still running would show
    // itself.
    EXPECT_TRUE(watchLightning(bw, *flash, *source, 10).shown.empty());
    lightning->setEnabled(true);
    const double again = bw.w.clock().now();
    FlashLog after = watchLightning(bw, *flash, *source, 4);
    ASSERT_FALSE(after.shown.empty());
    EXPECT_GE(after.shown[0] - again, 1 - frame);
}

TEST(LargeMapToggle, ShowsTheMapOverTheDrivingView) {
    BehaviourWorld bw;
    auto* lm = bw.w.addComponent<LargeMap>(bw.make("Map"));
    // The order here is the column order of the expected states below.
    Object* parts[4] = {bw.make("MapCamera"), bw.make("rcc_cam"), bw.make("Hud"), bw.make("Close")};
    parts[0]->setActive(false);
    parts[3]->setActive(false);
    lm->map = ObjectRef(parts[0]);
    lm->mainCamera = ObjectRef(parts[1]);
    lm->mapParts = ObjectRef(parts[2]);
    lm->closeMapButton = ObjectRef(parts[3]);
    const struct {
        const char* op;
        bool shown[4];
    } steps[] = {{"ShowMapButton", {true, false, false, true}},
                 {"ShowMapButton", {true, false, false, true}},
                 {"CloseMapButton", {false, true, true, false}}};
    for (const auto& s : steps) {
        ASSERT_TRUE(callOperation(*lm, s.op));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(parts[i]->activeSelf(), s.shown[i]) << s.op << " " << parts[i]->name();
    }
}

TEST(ScrollingTexture, MovesATenthPerSecondAtSpeedOneAndStopsWithTime) {
    BehaviourWorld bw;
    Material& m = bw.w.addAsset<Material>("Sign");
    Object* sign = bw.make("Sign");
    bw.w.addComponent<MeshRenderer>(sign)->setMaterial(&m);
    auto* scroll = bw.w.addComponent<ScrollTextures>(sign);
    scroll->scrollSpeed = 1;
    bw.w.frame(0);
    const float at = m.mainTextureOffset().x;
    bw.seconds(2);
    EXPECT_NEAR(m.mainTextureOffset().x - at, 0.2f, 1e-4);
    EXPECT_EQ(m.mainTextureOffset().y, 0);
    // Frames still run at time scale zero, so the offset must stay put although the component may
    // be updated.
    bw.w.clock().setTimeScale(0);
    bw.seconds(2);
    EXPECT_NEAR(m.mainTextureOffset().x - at, 0.2f, 1e-4);
}

TEST(FollowingTransforms, LockFakeWheelAndSpinner) {
    BehaviourWorld bw;
    Object* bus = bw.make("Bus");
    Object* mark = bw.w.createObject("Mark", bus);
    mark->setEulerAngles({0, 30, 0});
    auto* lock = bw.w.addComponent<LockRotation>(mark);
    Object* real = bw.w.createObject("Wheel", bus);
    real->setLocalPosition({1, 0.5f, 4});
    Object* twin = bw.w.createObject("Twin", bus);
    twin->setLocalPosition({0.7f, 0.5f, 4});
    bw.w.addComponent<FakeWheel>(twin)->referenceWheel = ObjectRef(real);
    Object* spinner = bw.make("Sign");
    bw.w.addComponent<RotateObject>(spinner);
    // Taken before the bus turns, as the rotation the lock has to hold.
    const glm::quat first = mark->rotation();

    bus->setEulerAngles({0, 90, 0});
    bus->setPosition({5, 0, 5});
    real->setLocalPosition({1, 0.8f, 4});  // the suspension lifts the real wheel
    real->setLocalRotation(glm::angleAxis(glm::radians(40.0f), glm::vec3(1, 0, 0)));
    bw.seconds(1.5);
    // A quaternion and its negative are the same rotation, hence the absolute value; the bound
    // allows about half a degree.
    EXPECT_GT(std::abs(glm::dot(mark->rotation(), first)), 1 - 1e-5f);
    EXPECT_GT(std::abs(glm::dot(lock->rotation, first)), 1 - 1e-5f);
    EXPECT_NEAR(twin->position().y, real->position().y, 1e-4);
    EXPECT_GT(std::abs(glm::dot(twin->rotation(), real->rotation())), 1 - 1e-5f);
    // The twin keeps its own place across the bus: only its height follows.
    const glm::vec3 across = glm::inverse(bus->rotation()) * (twin->position() - bus->position());
    // Undoing the bus's turn and position gives bus-frame coordinates, where the twin must still
    // be at 0.7 and not at the real wheel's 1.
    EXPECT_NEAR(across.x, 0.7f, 1e-3);
    EXPECT_NEAR(across.z, 4, 1e-3);
    EXPECT_NEAR(spinner->eulerAngles().y, 45, 0.05);  // 30 degrees a second
}

}  // namespace
}  // namespace kb::game::test
