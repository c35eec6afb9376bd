/*
 * Checks what scene, prefab and scene-list JSON becomes in a World, and which errors wrong files
 * give. Tests write their files into the fixture's folder before a loader reads them, then look
 * the built objects up by path or compare the errors as text, each naming the file and mostly a
 * JSON pointer into it. Building and the resolving of references are separate steps, so an object
 * may be named before it exists. Probe::shared and Probe::created are class-wide and outlive a
 * test, so tests that check them set or record them first.
 */
#include "engine/scene/scene_loader.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/engine/scene/scene_files.hpp"

namespace kb::scenetest {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::UnorderedElementsAreArray;

// Compares each axis within an absolute 1e-4, because positions that went through a rotation carry
// rounding errors. A miss is recorded and the test goes on.
void expectNear(const glm::vec3& a, const glm::vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

using SceneLoaderTest = SceneFiles;

TEST_F(SceneLoaderTest, BuildsHierarchyTagsTransformsAndComponents) {
    // The scene text holds a // line on purpose: the loader has to accept comments, though plain
    // JSON has none.
    write("scenes/Main.json", R"({"objects": [
        {"name": "Bus", "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
         "components": [{"type": "TestMarker"}, {"type": "TestProbe", "enabled": false}],
         "children": [{"name": "Door", "active": false, "position": [0, 0, 1]},
                      {"name": "Seat", "rotation": [10, 20, 30]}]},
        // designers may leave notes in scene files
        {"name": "Canvas"}
    ]})");
    World world;
    auto loader = install(world);
    // Prints the loader's own errors on failure; the bare false would not say what was wrong with
    // the JSON.
    ASSERT_TRUE(world.loadSceneNow(0)) << testing::PrintToString(loader->lastErrors());

    std::vector<Object*> roots = world.roots();
    // Roots must come in file order, and the size is asserted first because the lines below index
    // the list.
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->name(), "Bus");
    EXPECT_EQ(roots[1]->name(), "Canvas");
    Object* bus = roots[0];
    EXPECT_EQ(bus->tag(), "Player");
    ASSERT_EQ(bus->childCount(), 2u);
    EXPECT_EQ(bus->child(0)->name(), "Door");
    EXPECT_EQ(bus->child(1)->name(), "Seat");

    // Positions are local: the door sits 1 forward of the bus, turned 90 degrees and scaled 2.
    Object* door = world.find("Bus/Door");
    ASSERT_NE(door, nullptr);
    expectNear(door->localPosition(), {0, 0, 1});
    // The local (0, 0, 1) is scaled by 2 to (0, 0, 2), turned 90 degrees about y to (2, 0, 0) and
    // moved by the bus to (3, 2, 3).
    expectNear(door->position(), {3, 2, 3});
    EXPECT_FALSE(door->activeSelf());
    // Switching off the door affects the door alone; the parent stays active, as "active" defaults
    // to true.
    EXPECT_FALSE(door->activeInHierarchy());
    EXPECT_TRUE(bus->activeInHierarchy());

    // Rotations mean what Object::setEulerAngles means, applied to the local rotation.
    Object* ref = world.createObject("Reference");
    ref->setEulerAngles({10, 20, 30});
    glm::quat seat = world.find("Bus/Seat")->localRotation();
    // A quaternion and its negative are the same rotation, so the absolute dot product is
    // compared: 1 means equal whichever sign was stored.
    EXPECT_NEAR(std::abs(glm::dot(seat, ref->rotation())), 1.0f, 1e-5f);

    // Components keep the order of the file. The disabled one is still attached, only switched
    // off.
    ASSERT_EQ(bus->components().size(), 2u);
    EXPECT_EQ(bus->components()[0]->typeName(), "TestMarker");
    EXPECT_TRUE(bus->components()[0]->enabled());
    EXPECT_EQ(bus->components()[1]->typeName(), "TestProbe");
    EXPECT_FALSE(bus->components()[1]->enabled());
}

TEST_F(SceneLoaderTest, BindsFieldsWithForwardRelativeAndArrayReferences) {
    // Cleared so that the 7 checked below can come only from this scene.
    Probe::shared = 0;
    // The paths cover each starting point: a plain path starts at the top of the scene, "." is the
    // object that owns the component, and ".." is its parent. The first probe names objects of
    // "Level", which comes later in the file, so references can be resolved only once all objects
    // exist.
    write("scenes/Main.json", R"({"objects": [
        {"name": "Ctl", "children": [{"name": "Eye"}],
         "components": [{"type": "TestProbe", "count": 3, "speed": 1.5, "label": "hi", "flag": true,
                         "offset": [1, 2, 3], "target": "Level/L2",
                         "targets": ["Level/L1", "./Eye", "Level/L2/Sign", null],
                         "marker": "Level/L2/Sign", "shared": 7}]},
        {"name": "Level", "children": [
            {"name": "L1"},
            {"name": "L2", "children": [{"name": "Sign", "components": [{"type": "TestMarker", "id": 5}]}],
             "components": [{"type": "TestProbe", "target": "../L1", "targets": ["..", ".", "./Sign", "../../Ctl/Eye"]}]}
        ]}
    ]})");
    World world;
    auto loader = install(world);
    ASSERT_TRUE(world.loadSceneNow(0)) << testing::PrintToString(loader->lastErrors());

    auto* ctl = world.find("Ctl")->getComponent<Probe>();
    ASSERT_NE(ctl, nullptr);
    EXPECT_EQ(ctl->count, 3);
    EXPECT_FLOAT_EQ(ctl->speed, 1.5f);
    EXPECT_EQ(ctl->label, "hi");
    EXPECT_TRUE(ctl->flag);
    expectNear(ctl->offset, {1, 2, 3});
    EXPECT_EQ(ctl->target.get(), world.find("Level/L2"));  // named before it was built
    // The null entry counts towards the size: it keeps its place in the array as an unset
    // reference, so the entries around it don't shift.
    ASSERT_EQ(ctl->targets.size(), 4u);
    EXPECT_EQ(ctl->targets[0].get(), world.find("Level/L1"));
    EXPECT_EQ(ctl->targets[1].get(), world.find("Ctl/Eye"));
    EXPECT_EQ(ctl->targets[2].get(), world.find("Level/L2/Sign"));
    EXPECT_FALSE(ctl->targets[3].wasSet());
    // A component reference is written as an object path, and the field's type picks which
    // component on that object is meant.
    ASSERT_TRUE(ctl->marker);
    EXPECT_EQ(ctl->marker->id, 5);
    // A static field is set from an instance's JSON like any other, but the value lands in the
    // class.
    EXPECT_EQ(Probe::shared, 7);

    auto* l2 = world.find("Level/L2")->getComponent<Probe>();
    EXPECT_EQ(l2->target.get(), world.find("Level/L1"));
    ASSERT_EQ(l2->targets.size(), 4u);
    EXPECT_EQ(l2->targets[0].get(), world.find("Level"));
    EXPECT_EQ(l2->targets[1].get(), world.find("Level/L2"));
    EXPECT_EQ(l2->targets[2].get(), world.find("Level/L2/Sign"));
    // From L2 the first ".." is Level and the second is the top of the scene, from where Ctl/Eye
    // leads down again. One more ".." would be an error.
    EXPECT_EQ(l2->targets[3].get(), world.find("Ctl/Eye"));
}

// A stop holds two walkers; each instance's "~" is its own root, and the scene's overrides land after the
// prefab's own.
TEST_F(SceneLoaderTest, PrefabInstancesWithOverridesAndNestedPrefabs) {
    // Three layers set the speed of a walker. Walker.json says 1, Stop.json makes it 2 for W1, and
    // the scene makes it 3 for W1 of Stop2 only. W2 keeps the 1, which shows that an override
    // touches one instance and not the prefab itself.
    writeAll({
        {"prefabs/Walker.json", R"({"name": "Walker", "tag": "Men0",
            "components": [{"type": "TestProbe", "speed": 1, "target": "~/Body"}],
            "children": [{"name": "Body", "components": [{"type": "TestMarker", "id": 1}]}]})"},
        {"prefabs/Stop.json", R"({"name": "Stop",
            "components": [{"type": "TestProbe", "target": "~/Point", "targets": ["~/W1", "~/W2/Body", "~"]}],
            "children": [
                {"name": "Point", "position": [0, 0, 5]},
                {"prefab": "Walker", "name": "W1", "override": {"": {"components": {"TestProbe": {"speed": 2}}}}},
                {"prefab": "Walker", "name": "W2", "position": [1, 0, 0], "override": {"Body": {"tag": "Men2"}}}
            ]})"},
        {"scenes/Main.json", R"({"objects": [
            {"prefab": "Stop", "name": "Stop1", "position": [10, 0, 0]},
            {"prefab": "Stop", "name": "Stop2", "active": false,
             "components": [{"type": "TestMarker", "id": 9}],
             "children": [{"name": "Extra", "components": [{"type": "TestProbe", "target": "~/Point"}]}],
             "override": {
                 "W1": {"components": {"TestProbe": {"speed": 3, "target": "~/Point"}}},
                 "W2/Body": {"active": false, "position": [0, 1, 0], "components": {"TestMarker": {"id": 4}}},
                 "": {"tag": "Stop"}}}
        ]})"},
    });
    World world;
    auto loader = install(world);
    ASSERT_TRUE(world.loadSceneNow(0)) << testing::PrintToString(loader->lastErrors());

    Object* stop1 = world.find("Stop1");
    Object* stop2 = world.find("Stop2");
    ASSERT_NE(stop1, nullptr);
    ASSERT_NE(stop2, nullptr);
    expectNear(stop1->position(), {10, 0, 0});
    // The prefab's point is local to its root: (10, 0, 0) plus (0, 0, 5).
    expectNear(world.find("Stop1/Point")->position(), {10, 0, 5});

    auto* p1 = stop1->getComponent<Probe>();
    EXPECT_EQ(p1->target.get(), world.find("Stop1/Point"));
    ASSERT_EQ(p1->targets.size(), 3u);
    EXPECT_EQ(p1->targets[0].get(), world.find("Stop1/W1"));
    EXPECT_EQ(p1->targets[1].get(), world.find("Stop1/W2/Body"));
    // A bare "~" is the root of the instance itself.
    EXPECT_EQ(p1->targets[2].get(), stop1);
    // Both stops come from the same file, so this catches references that would be shared between
    // instances.
    EXPECT_EQ(stop2->getComponent<Probe>()->target.get(), world.find("Stop2/Point"));

    // The nested walkers: "~" inside Walker.json is the walker's own root.
    auto* w1 = world.find("Stop1/W1")->getComponent<Probe>();
    EXPECT_FLOAT_EQ(w1->speed, 2);
    // Though W1 is built inside a stop, the target written in Walker.json stays within the walker.
    EXPECT_EQ(w1->target.get(), world.find("Stop1/W1/Body"));
    Object* w2 = world.find("Stop1/W2");
    EXPECT_FLOAT_EQ(w2->getComponent<Probe>()->speed, 1);
    // The override of W2 has the key "Body", so the new tag goes to that child and the walker's
    // root keeps the tag from its prefab.
    EXPECT_EQ(w2->tag(), "Men0");
    expectNear(w2->localPosition(), {1, 0, 0});
    EXPECT_EQ(world.find("Stop1/W2/Body")->tag(), "Men2");

    // The second instance: root replaced, components and children appended, overrides applied.
    EXPECT_FALSE(stop2->activeSelf());
    // The empty key in "override" means the root of the instance. Stop1 has no such override and
    // must stay untagged.
    EXPECT_EQ(stop2->tag(), "Stop");
    EXPECT_EQ(stop1->tag(), "");
    // The prefab's own probe comes first and the marker given at the instance follows it.
    ASSERT_EQ(stop2->components().size(), 2u);
    EXPECT_EQ(stop2->components()[1]->typeName(), "TestMarker");
    // Point, W1 and W2 come from the prefab and Extra is added after them, so it has index 3.
    ASSERT_EQ(stop2->childCount(), 4u);
    EXPECT_EQ(stop2->child(3)->name(), "Extra");
    // Extra is written in the scene file, but as a child given to an instance it may use "~" for
    // that instance's root.
    EXPECT_EQ(world.find("Stop2/Extra")->getComponent<Probe>()->target.get(), world.find("Stop2/Point"));
    auto* w1b = world.find("Stop2/W1")->getComponent<Probe>();
    EXPECT_FLOAT_EQ(w1b->speed, 3);
    // This target was replaced from the scene, so its "~" means the stop that carries the
    // override, not the walker that owns the component. Compare W1 of Stop1 above, whose target is
    // still its own Body.
    EXPECT_EQ(w1b->target.get(), world.find("Stop2/Point"));
    Object* body2 = world.find("Stop2/W2/Body");
    EXPECT_FALSE(body2->activeSelf());
    expectNear(body2->localPosition(), {0, 1, 0});
    EXPECT_EQ(body2->getComponent<Marker>()->id, 4);
    // The marker changed to 4 in Stop2 only; the other instance still has the prefab's 1.
    EXPECT_EQ(world.find("Stop1/W2/Body")->getComponent<Marker>()->id, 1);
}

// A set of files that must fail with one error. The text is compared in full unless substring is
// set, which is meant for messages where only a part is pinned down, such as those with the JSON
// parser's own wording.
struct ErrorCase {
    const char* name;
    std::map<std::string, std::string> files;
    std::string error;  // the one error expected, "{dir}" for the assets folder
    bool substring = false;
};

class SceneErrorTest : public SceneFiles, public testing::WithParamInterface<ErrorCase> {};

TEST_P(SceneErrorTest, NamesFileAndPointer) {
    writeAll(GetParam().files);
    World world;
    // Install adds a scene list with just "Main" when the case has none. That is why the case
    // without files ends in a missing scene file and not in a missing list.
    auto loader = install(world);
    EXPECT_FALSE(world.loadSceneNow(0));
    const std::string want = expand(GetParam().error);
    if (GetParam().substring) {
        // A partial match still demands a single error; the exact branch gets that from
        // ElementsAre.
        ASSERT_EQ(loader->lastErrors().size(), 1u);
        EXPECT_THAT(loader->lastErrors()[0], HasSubstr(want));
    } else {
        EXPECT_THAT(loader->lastErrors(), ElementsAre(want));
    }
}

// The opening of a scene with one object and an unfinished TestProbe. A case adds one field and
// then closes the component, its array, the object, the object array and the scene, which is the
// tail }]}]} after each field.
const std::string kOne = R"({"objects": [{"name": "A", "components": [{"type": "TestProbe", )";

// An error inside a prefab names the prefab file first and then each instance around it, from the
// innermost out to the scene. In PrefabCycle the scene places A, A places B, and B asks for A
// again, so the error sits in B.json and lists both instances. An override of the root has the
// empty key, which leaves two slashes in a row in its pointer.
INSTANTIATE_TEST_SUITE_P(
    Scenes, SceneErrorTest,
    testing::Values(
        ErrorCase{"UnknownType",
                  {{"scenes/Main.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})"}},
                  "{dir}/scenes/Main.json:/objects/0/components/0/type: unknown component type \"Nope\""},
        ErrorCase{"UnknownField",
                  {{"scenes/Main.json", kOne + R"("sped": 1}]}]})"}},
                  "{dir}/scenes/Main.json:/objects/0/components/0/sped: TestProbe has no field \"sped\""},
        ErrorCase{"WrongValueType",
                  {{"scenes/Main.json", kOne + R"("count": "three"}]}]})"}},
                  "{dir}/scenes/Main.json:/objects/0/components/0/count: expected integer"},
        ErrorCase{"FractionForInteger",
                  {{"scenes/Main.json", kOne + R"("count": 2.5}]}]})"}},
                  "{dir}/scenes/Main.json:/objects/0/components/0/count: expected integer"},
        ErrorCase{"MissingObjectInArray",
                  {{"scenes/Main.json", kOne + R"("targets": ["A", "Levels/L5"]}]}]})"}},
                  "{dir}/scenes/Main.json:/objects/0/components/0/targets/1: no object \"Levels/L5\""},
        ErrorCase{"AboveTheScene",
                  {{"scenes/Main.json", kOne + R"("target": "../../B"}]}, {"name": "B"}]})"}},
                  "{dir}/scenes/Main.json:/objects/0/components/0/target: no object \"../../B\""},
        ErrorCase{"TildeOutsideAnInstance",
                  {{"scenes/Main.json", kOne + R"("target": "~"}]}]})"}},
                  "{dir}/scenes/Main.json:/objects/0/components/0/target: no object \"~\""},
        ErrorCase{"NoComponentThere",
                  {{"scenes/Main.json", kOne + R"("marker": "A"}]}]})"}},
                  "{dir}/scenes/Main.json:/objects/0/components/0/marker: object \"A\" has no TestMarker"},
        ErrorCase{"UnknownObjectKey",
                  {{"scenes/Main.json",
                    R"({"objects": [{"name": "A", "children": [{"name": "B", "postion": [0, 0, 0]}]}]})"}},
                  "{dir}/scenes/Main.json:/objects/0/children/0/postion: unknown key \"postion\""},
        ErrorCase{"MissingName",
                  {{"scenes/Main.json", R"({"objects": [{"tag": "Player"}]})"}},
                  "{dir}/scenes/Main.json:/objects/0: an object needs a \"name\""},
        ErrorCase{"SlashInName",
                  {{"scenes/Main.json", R"({"objects": [{"name": "A/B"}]})"}},
                  "{dir}/scenes/Main.json:/objects/0/name: \"A/B\" cannot be an object name",
                  true},
        ErrorCase{"BadVector",
                  {{"scenes/Main.json", R"({"objects": [{"name": "A", "position": [0, 1]}]})"}},
                  "{dir}/scenes/Main.json:/objects/0/position: expected an array of 3 numbers"},
        ErrorCase{"BadJson",
                  {{"scenes/Main.json", "{\"objects\": [\n  {\"name\": \"A\"},\n  {\"name\": \"B\",,}\n]}"}},
                  "{dir}/scenes/Main.json: parse error at line 3, ",
                  true},
        ErrorCase{"MissingSceneFile", {}, "{dir}/scenes/Main.json: no such file"},
        ErrorCase{"OverrideWithoutPrefab",
                  {{"scenes/Main.json", R"({"objects": [{"name": "A", "override": {}}]})"}},
                  "{dir}/scenes/Main.json:/objects/0/override: \"override\" needs \"prefab\"",
                  true},
        ErrorCase{
            "MissingPrefab",
            {{"scenes/Main.json", R"({"objects": [{"prefab": "Nope"}]})"}},
            "{dir}/scenes/Main.json:/objects/0/prefab: no prefab \"Nope\" (no file {dir}/prefabs/Nope.json)"},
        ErrorCase{"PrefabCycle",
                  {{"prefabs/A.json", R"({"name": "A", "children": [{"prefab": "B"}]})"},
                   {"prefabs/B.json", R"({"name": "B", "children": [{"prefab": "A"}]})"},
                   {"scenes/Main.json", R"({"objects": [{"prefab": "A"}]})"}},
                  "{dir}/prefabs/B.json:/children/0/prefab: prefab cycle: A -> B -> A (in the instance at "
                  "{dir}/prefabs/A.json:/children/0, in the instance at {dir}/scenes/Main.json:/objects/0)"},
        ErrorCase{
            "ErrorInsideNestedPrefab",
            {{"prefabs/Walker.json",
              R"({"name": "W", "components": [{"type": "TestProbe", "speed": "fast"}]})"},
             {"prefabs/Stop.json", R"({"name": "S", "children": [{"name": "P"}, {"prefab": "Walker"}]})"},
             {"scenes/Main.json", R"({"objects": [{"name": "X"}, {"prefab": "Stop"}]})"}},
            "{dir}/prefabs/Walker.json:/components/0/speed: expected number (in the instance at "
            "{dir}/prefabs/Stop.json:/children/1, in the instance at {dir}/scenes/Main.json:/objects/1)"},
        ErrorCase{"BadJsonInPrefab",
                  {{"prefabs/Stop.json", "{\"name\": \"S\"\n\"tag\": 1}"},
                   {"scenes/Main.json", R"({"objects": [{"prefab": "Stop"}]})"}},
                  "(in the instance at {dir}/scenes/Main.json:/objects/0)",
                  true},
        ErrorCase{"OverrideUnknownPath",
                  {{"prefabs/Stop.json", R"({"name": "S", "children": [{"name": "P"}]})"},
                   {"scenes/Main.json",
                    R"({"objects": [{"prefab": "Stop", "override": {"P/Q": {"active": false}}}]})"}},
                  "{dir}/scenes/Main.json:/objects/0/override/P~1Q: no object \"P/Q\" in the instance of the "
                  "prefab"},
        ErrorCase{
            "OverrideMissingComponent",
            {{"prefabs/Stop.json", R"({"name": "S", "children": [{"name": "P"}]})"},
             {"scenes/Main.json",
              R"({"objects": [{"prefab": "Stop", "override": {"P": {"components": {"TestProbe": {"speed": 1}}}}}]})"}},
            "{dir}/scenes/Main.json:/objects/0/override/P/components/TestProbe: object \"P\" has no "
            "TestProbe "
            "to override"},
        ErrorCase{
            "OverrideUnknownField",
            {{"prefabs/Stop.json", R"({"name": "S", "components": [{"type": "TestProbe"}]})"},
             {"scenes/Main.json",
              R"({"objects": [{"prefab": "Stop", "override": {"": {"components": {"TestProbe": {"sped": 1}}}}}]})"}},
            "{dir}/scenes/Main.json:/objects/0/override//components/TestProbe/sped: TestProbe has no field "
            "\"sped\""},
        ErrorCase{"UnknownSceneKey",
                  {{"scenes/Main.json", R"({"objects": [], "objcts": []})"}},
                  "{dir}/scenes/Main.json:/objcts: unknown key \"objcts\""}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST_F(SceneLoaderTest, ReportsEveryErrorOfBothPasses) {
    // Mixes errors of building (unknown type, wrong value, unknown key) with errors of references
    // (a number as a path, a missing object). The first kind must not hide the second. Target "B"
    // gives no error although B has a bad key of its own, and true is not taken as the number 1.
    writeAll({
        {"prefabs/Stop.json", R"({"name": "S", "components": [{"type": "TestProbe", "target": "~/Nope"}]})"},
        {"scenes/Main.json", R"({"objects": [
            {"name": "A", "components": [{"type": "Nope"}, {"type": "TestProbe", "count": true, "targets": ["B", 3]}]},
            {"name": "B", "colour": "red"},
            {"prefab": "Stop", "name": "Stop1"}
        ]})"},
    });
    World world;
    auto loader = install(world);
    EXPECT_FALSE(world.loadSceneNow(0));
    EXPECT_THAT(
        loader->lastErrors(),
        UnorderedElementsAreArray({
            expand("{dir}/scenes/Main.json:/objects/0/components/0/type: unknown component type \"Nope\""),
            expand("{dir}/scenes/Main.json:/objects/0/components/1/count: expected integer"),
            expand("{dir}/scenes/Main.json:/objects/0/components/1/targets/1: expected an object path"),
            expand("{dir}/scenes/Main.json:/objects/1/colour: unknown key \"colour\""),
            expand("{dir}/prefabs/Stop.json:/components/0/target: no object \"~/Nope\" (in the instance at "
                   "{dir}/scenes/Main.json:/objects/2)"),
        }));
}

TEST_F(SceneLoaderTest, SceneWithErrorsDoesNotStartAndTheOldSceneStays) {
    // A value unlike the 5 in Bad.json, so that a leak from the refused scene shows.
    Probe::shared = 1;
    sceneList({"Good", "Bad"});
    writeAll({
        {"scenes/Good.json", R"({"objects": [{"name": "Road", "components": [{"type": "TestProbe"}]}]})"},
        {"scenes/Bad.json", R"({"objects": [
            {"name": "Other", "components": [{"type": "TestProbe", "shared": 5, "target": "Missing"}]}]})"},
    });
    World world;
    auto loader = install(world);
    ASSERT_TRUE(world.loadSceneNow(0));
    Object* road = world.find("Road");
    ASSERT_NE(road, nullptr);
    // Taken after the good scene started, so its own probe is already counted and any rise must
    // come from the bad one.
    const int created = Probe::created;
    const std::size_t objects = world.objectCount();

    // Moves the log cursor past the first load, leaving only lines of the failed one to be read.
    cursor_ = Log::total();
    world.loadScene("Bad");
    // The scene was asked for by name with loadScene, so a frame is run before the outcome is
    // checked.
    world.frame(1.0 / 60);

    EXPECT_EQ(world.activeSceneIndex(), 0);
    // The same pointer, not just the same name: the old scene was kept and not built anew.
    EXPECT_EQ(world.find("Road"), road);
    EXPECT_TRUE(road->alive());
    EXPECT_EQ(world.find("Other"), nullptr);
    EXPECT_EQ(world.objectCount(), objects);
    EXPECT_EQ(Probe::created, created);  // nothing of the bad scene ran a hook
    EXPECT_EQ(Probe::shared, 1);         // nor kept its class-wide value
    const std::string error =
        expand("{dir}/scenes/Bad.json:/objects/0/components/0/target: no object \"Missing\"");
    EXPECT_THAT(loader->lastErrors(), ElementsAre(error));
    std::vector<std::string> logged = loggedErrors();
    // The log gets the error itself first and then one summary line with the scene's name, index
    // and number of errors.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0], error);
    EXPECT_THAT(logged[1], HasSubstr("scene \"Bad\" (index 1) not loaded: 1 error"));

    // The same world still loads good scenes.
    EXPECT_TRUE(world.loadSceneNow(0));
    // A load that succeeds also clears the errors left by the one before.
    EXPECT_TRUE(loader->lastErrors().empty());
}

TEST_F(SceneLoaderTest, ReloadsFromTheParsedFiles) {
    write("prefabs/Stop.json", R"({"name": "Stop"})");
    write("scenes/Main.json", R"({"objects": [{"prefab": "Stop"}, {"name": "Bus"}]})");
    World world;
    auto loader = install(world);
    ASSERT_TRUE(world.loadSceneNow(0)) << testing::PrintToString(loader->lastErrors());
    // With the files gone, the second load can succeed only from what the loader kept in memory,
    // for the scene and for its prefab.
    fs::remove_all(dir_ / "scenes");
    fs::remove_all(dir_ / "prefabs");
    ASSERT_TRUE(world.loadSceneNow(0));
    EXPECT_NE(world.find("Stop"), nullptr);
    // Two roots and not four: the second load replaces the objects of the first.
    EXPECT_EQ(world.roots().size(), 2u);
}

TEST_F(SceneLoaderTest, ObjectsThatSurviveSceneLoadsCanBeNamed) {
    sceneList({"Start", "Menu"});
    write("scenes/Start.json", R"({"objects": [{"name": "Music"}]})");
    write("scenes/Menu.json",
          R"({"objects": [{"name": "Menu", "components": [{"type": "TestProbe", "target": "Music"}]}]})");
    World world;
    auto loader = install(world);
    ASSERT_TRUE(world.loadSceneNow(0)) << testing::PrintToString(loader->lastErrors());
    Object* music = world.find("Music");
    // Must come before the next load, which would otherwise remove the object with its scene.
    world.markPersistent(music);
    ASSERT_TRUE(world.loadSceneNow(1));
    // Menu.json has no object called "Music", so the path was resolved against what is alive in
    // the world and not just against the new scene.
    EXPECT_EQ(world.find("Menu")->getComponent<Probe>()->target.get(), music);
}

// The text of one bad list and the single error it must give.
struct ListCase {
    const char* name;
    std::string list;  // the text of scene-list.json, or empty for no file
    std::string error;
};

class SceneListTest : public SceneFiles, public testing::WithParamInterface<ListCase> {};

TEST_P(SceneListTest, RejectsBadLists) {
    // An empty text writes no file at all, which is how the NoFile case comes about.
    if (!GetParam().list.empty()) write("scenes/scene-list.json", GetParam().list);
    World world;
    // A marker list, to show below that a refused list leaves the old one in place.
    world.setSceneList({"Kept"});
    // Calls the loader directly, because install() would write a default list when the file is
    // missing and so hide that case.
    SceneLoader loader(dir_);
    std::vector<std::string> errors;
    EXPECT_FALSE(loader.loadSceneList(world, errors));
    EXPECT_THAT(errors, ElementsAre(expand(GetParam().error)));
    EXPECT_THAT(world.sceneList(), ElementsAre("Kept"));
}

// Pointers into the list count from zero. "Twice" blames entry 2, the repeat, and not the first
// "Start". Scene names must be plain file names, so a path that leaves the scenes folder is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Lists, SceneListTest,
    testing::Values(
        ListCase{"NoFile", "", "{dir}/scenes/scene-list.json: no such file"},
        ListCase{
            "Empty", R"({"scenes": []})",
            "{dir}/scenes/scene-list.json:/scenes: expected an array of scene names, the start scene first"},
        ListCase{"Twice", R"({"scenes": ["Start", "MainMenu", "Start"]})",
                 "{dir}/scenes/scene-list.json:/scenes/2: \"Start\" is listed twice"},
        ListCase{"NotText", R"({"scenes": ["Start", 1]})",
                 "{dir}/scenes/scene-list.json:/scenes/1: expected a scene name (text)"},
        ListCase{"Folder", R"({"scenes": ["../Start"]})",
                 "{dir}/scenes/scene-list.json:/scenes/0: \"../Start\" is not a file name in scenes/"},
        ListCase{"UnknownKey", R"({"scenes": ["Start"], "first": "Start"})",
                 "{dir}/scenes/scene-list.json:/first: unknown key \"first\""}),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST_F(SceneLoaderTest, SceneListKeepsItsOrder) {
    sceneList({"Start", "MainMenu", "Level_selection", "GamePlay", "Snow"});
    World world;
    install(world);
    EXPECT_THAT(world.sceneList(), ElementsAre("Start", "MainMenu", "Level_selection", "GamePlay", "Snow"));
    // The position in the file, counted from zero, is the index that loadSceneNow takes, so
    // sorting the list would change which scene an index means.
    EXPECT_EQ(world.sceneIndex("GamePlay"), 3);
}

TEST_F(SceneLoaderTest, CheckLoadsEverySceneWithoutStartingAny) {
    // Scene One sets this to 9 and has no errors, so finding 2 at the end shows that even a good
    // scene's class-wide value is not kept by the check.
    Probe::shared = 2;
    sceneList({"One", "Two", "Three"});
    writeAll({
        {"scenes/One.json",
         R"({"objects": [{"name": "A", "components": [{"type": "TestProbe", "shared": 9}]}]})"},
        {"scenes/Two.json",
         R"({"objects": [{"name": "B", "components": [{"type": "TestProbe", "target": "C"}]}]})"},
        {"scenes/Three.json", R"({"objects": [{"name": "C", "components": [{"type": "Nope"}]}]})"},
    });
    // Made before the check so that there is a current world which the check could disturb.
    World world;
    const int created = Probe::created;
    // Needs only the folder, no world or installed loader. It goes on after a scene with errors
    // and reports in the order of the scene list. Object "C" exists in Three.json alone, so the
    // error for Two.json shows that each scene is resolved by itself.
    std::vector<std::string> errors = SceneLoader::check(dir_);
    EXPECT_THAT(errors,
                ElementsAre(expand("{dir}/scenes/Two.json:/objects/0/components/0/target: no object \"C\""),
                            expand("{dir}/scenes/Three.json:/objects/0/components/0/type: unknown component "
                                   "type \"Nope\"")));
    // No created hook ran, so the scenes were built and bound without being started.
    EXPECT_EQ(Probe::created, created);
    EXPECT_EQ(Probe::shared, 2);
    // Whatever the check uses inside, the caller's world has to be the current one again
    // afterwards.
    EXPECT_EQ(World::current(), &world);
}

}  // namespace
}  // namespace kb::scenetest
