// Objects, components, hooks, deferred destroys and deferred scene loads.
#include "engine/core/world.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>
#include <string>
#include <vector>

#include "engine/core/meta.hpp"
#include "engine/platform/log.hpp"
#include "tests/support/engine_guards.hpp"

namespace kb {
namespace {

// Shared by the tests and the behaviours below, so a test that reads it clears it first.
std::vector<std::string> g_hooks;

class Hooked : public Behaviour {
public:
    std::string id = "h";
    void onCreated() override { g_hooks.push_back(id + ":created"); }
    void onEnable() override { g_hooks.push_back(id + ":enable"); }
    void start() override { g_hooks.push_back(id + ":start"); }
    void update() override { g_hooks.push_back(id + ":update"); }
    void onDisable() override { g_hooks.push_back(id + ":disable"); }
    void onDestroy() override { g_hooks.push_back(id + ":destroy"); }
};

class Loader : public Behaviour {
public:
    bool after = false;
    // The request only marks the load. This object belongs to the scene being replaced, so an
    // immediate load would destroy it in the middle of its own update.
    void update() override {
        world()->loadScene(1);
        after = true;  // the rest of the step still runs
        g_hooks.push_back("rest-of-step");
    }
};

TEST(World, HandlesGoNullWhenTheObjectIsDestroyedAtTheEndOfTheFrame) {
    World w;
    Object* parent = w.createObject("parent");
    Object* child = w.createObject("child", parent);
    // Handles are kept beside the raw pointers because only the handles may be asked about the
    // objects after the frame that destroys them.
    ObjectRef rp(parent), rc(child);
    w.destroy(parent);
    EXPECT_TRUE(rp && rc) << "destroy waits for the end of the frame";
    EXPECT_EQ(w.find("parent"), nullptr) << "lookups skip objects pending destruction";
    w.frame(0);
    EXPECT_FALSE(rp);
    EXPECT_FALSE(rc) << "children go with their parent";
    // A new object in the freed slot is not reached through the old handle.
    Object* again = w.createObject("again");
    EXPECT_FALSE(rp);
    EXPECT_EQ(rp.get(), nullptr);
    EXPECT_TRUE(ObjectRef(again));
}

TEST(World, ActivationRaisesHooksOnlyWhenTheEffectiveStateChanges) {
    g_hooks.clear();
    World w;
    Object* root = w.createObject("root");
    Object* kid = w.createObject("kid", root);
    auto* h = w.addComponent<Hooked>(kid);
    w.frame(0);
    // Of these five calls three reach the hooks: this one disables, the root's return enables, and
    // setEnabled(false) disables again. The root going off changes nothing for a kid already off,
    // and the kid coming back on is still held off by the root.
    kid->setActive(false);
    root->setActive(false);
    kid->setActive(true);  // still inactive in the hierarchy
    EXPECT_FALSE(kid->activeInHierarchy());
    root->setActive(true);
    h->setEnabled(false);
    // Adds nothing to the log: a disabled component gets no update, and start is not repeated.
    w.frame(0);
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"h:created", "h:enable", "h:start", "h:update", "h:disable",
                                                 "h:enable", "h:disable"}));
}

TEST(World, TagsChildrenAndPathsFindLiveActiveObjects) {
    World w;
    Object* a = w.createObject("A");
    Object* b = w.createObject("B", a);
    Object* c = w.createObject("C", a);
    b->setTag("audio");
    c->setTag("audio");
    Object* off = w.createObject("Off");
    off->setTag("audio");
    off->setActive(false);
    // "Off" carries the tag too but is inactive, so it is left out.
    EXPECT_EQ(w.findAllWithTag("audio"), (std::vector<Object*>{b, c}));
    EXPECT_EQ(w.findWithTag("audio"), b);
    EXPECT_EQ(a->child(1), c);
    EXPECT_EQ(a->child(2), nullptr);
    EXPECT_EQ(w.find("A/C"), c);
    EXPECT_EQ(c->path(), "A/C");
    EXPECT_EQ(w.find("A/D"), nullptr);
    // An empty step in a path matches nothing; it is not skipped as if the path were "A/C".
    EXPECT_EQ(w.find("A//C"), nullptr);
}

TEST(World, WorldTransformsFollowTheParent) {
    World w;
    Object* bus = w.createObject("bus");
    Object* door = w.createObject("door", bus);
    door->setLocalPosition({1, 0, 0});
    bus->setPosition({10, 0, 0});
    // Angles are in degrees. A quarter turn about y takes the door's local (1, 0, 0) to (0, 0,
    // -1), and the bus at x = 10 makes that (10, 0, -1).
    bus->setEulerAngles({0, 90, 0});
    EXPECT_TRUE(glm::all(glm::epsilonEqual(door->position(), glm::vec3(10, 0, -1), 1e-4f)));
    // Sets the world position, so the parent's transform has to be undone: the door's local
    // position becomes (0, 0, -10).
    door->setPosition({0, 0, 0});
    EXPECT_TRUE(glm::all(glm::epsilonEqual(door->position(), glm::vec3(0, 0, 0), 1e-4f)));
    Object* wheel = w.createObject("wheel");
    // Each call adds to the rotation already there: nine turns of 10 degrees make 90, within the
    // rounding that builds up.
    for (int i = 0; i < 9; ++i) wheel->rotate({10, 0, 0});
    EXPECT_NEAR(glm::angle(wheel->rotation()), glm::radians(90.0f), 1e-4);
}

TEST(World, ASceneLoadRequestedInAStepHappensAtTheEndOfTheFrame) {
    test::QuietLog quietLog;
    g_hooks.clear();
    World w;
    w.setSceneList({"One", "Two"});
    w.setSceneBuilder([](World& world, int index) {
        world.beginBuild(index);
        Object* o = world.createObject(index == 0 ? "first" : "second");
        // Added before Hooked, so its update comes first and "rest-of-step" precedes "One:update"
        // in the log.
        if (index == 0) world.addComponent<Loader>(o);
        auto* h = world.addComponent<Hooked>(o);
        // The id is set after addComponent, yet the log expects "One:created" and not "h:created":
        // during a build the hooks wait for commitBuild.
        h->id = world.sceneList()[index];
        world.commitBuild();
        return true;
    });
    ASSERT_TRUE(w.loadSceneNow(0));
    Object* keep = w.createObject("keeper");
    w.markPersistent(keep);
    w.frame(0);  // the loader asks for scene 1 in its first update
    EXPECT_EQ(w.activeSceneName(), "Two");
    EXPECT_NE(w.find("keeper"), nullptr);
    EXPECT_EQ(w.find("first"), nullptr);
    // The old scene finishes its step and is taken down before the new one is created. The new
    // scene is enabled in this frame, but its start and first update wait for the next.
    std::vector<std::string> expected{"One:created",  "One:enable",  "One:start",
                                      "rest-of-step", "One:update",  "One:disable",
                                      "One:destroy",  "Two:created", "Two:enable"};
    EXPECT_EQ(g_hooks, expected);
    w.frame(0);
    expected.insert(expected.end(), {"Two:start", "Two:update"});
    EXPECT_EQ(g_hooks, expected);
}

}  // namespace
}  // namespace kb
