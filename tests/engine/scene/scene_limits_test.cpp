// Damaged or hostile scene data: files nested too deep, keys given twice, names that lead out of the
// assets folder and scenes too big to build. Each is refused with an error naming the file and the
// place, and nothing crashes or eats the memory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/physics/physics.hpp"
#include "engine/scene/scene_loader.hpp"
#include "tests/engine/scene/scene_files.hpp"

namespace kb::scenetest {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Builds one string by appending the piece n times, reserving the full size first so that the
// 200000-piece inputs below don't keep regrowing it. n must not be negative, as the cast would
// turn it into an enormous reserve; zero gives an empty string.
std::string repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// `levels` objects, each the only child of the one before.
std::string nestedChildren(int levels) {
    // Writes levels - 1 opening wrappers, the innermost object, then as many closers: 3 gives two
    // wrappers around one plain object. levels must be at least 1. Each wrapper costs two levels
    // of JSON nesting, one for the object and one for its children array.
    return repeat(R"({"name": "N", "children": [)", levels - 1) + R"({"name": "N"})" +
           repeat("]}", levels - 1);
}

class SceneLimitsTest : public SceneFiles {
protected:
    // Builds scene Main and returns its errors (none when it loaded).
    std::vector<std::string> load() {
        // The world and loader live only for this call, so each load starts without files parsed
        // by an earlier one. The errors are returned as a copy because the loader may die with the
        // function.
        World world;
        auto loader = install(world);
        if (world.loadSceneNow(0)) return {};
        return loader->lastErrors();
    }
    // Uses a bare loader instead of install(), so no scene list is written or read and the errors
    // come only from the assets.
    std::vector<std::string> loadAssets() {
        World world;
        SceneLoader loader(dir_);
        std::vector<std::string> errors;
        loader.loadAssets(world, errors);
        return errors;
    }
};

// One broken set of files, keyed by path below the assets folder. The error is only a fragment
// because a full pointer into such deep data would be far too long to spell out.
struct DepthCase {
    const char* name;
    std::map<std::string, std::string> files;
    const char* error;  // part of the one error, "{dir}" for the assets folder
};

class SceneDepthTest : public SceneLimitsTest, public testing::WithParamInterface<DepthCase> {};

// Deep nesting once overflowed the stack; now the JSON reader or the build stops at a fixed depth.
TEST_P(SceneDepthTest, IsRefusedAtAFixedDepth) {
    // The files have to be on disk before load(), which creates the loader and reads them at once.
    writeAll(GetParam().files);
    const std::vector<std::string> errors = load();
    // Exactly one error is wanted, not one per level. The assert also guards errors[0] below.
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_THAT(errors[0], HasSubstr(expand(GetParam().error)));
}

// A chain of prefabs P0 -> P1 -> ... each holding 10 nested objects and the next prefab at the bottom.
std::map<std::string, std::string> prefabChain(int prefabs) {
    // Each file nests only 10 objects, so the depth limit can be passed only by counting across
    // prefab borders. An instance and the prefab's root are one object: P0 fills levels 1 to 10,
    // P1 fills 11 to 20 and P9 fills 91 to 100. The instance of P10 at the bottom of P9.json would
    // be level 101, which is why the error is expected there.
    std::map<std::string, std::string> files;
    for (int i = 0; i < prefabs; ++i) {
        // The last prefab ends in a plain object, so the chain is finite and is not refused as a
        // cycle.
        std::string next =
            i + 1 < prefabs ? R"({"prefab": "P)" + std::to_string(i + 1) + R"("})" : R"({"name": "End"})";
        files["prefabs/P" + std::to_string(i) + ".json"] =
            repeat(R"({"name": "N", "children": [)", 10) + next + repeat("]}", 10);
    }
    files["scenes/Main.json"] = R"({"objects": [{"prefab": "P0"}]})";
    return files;
}

// Two limits are covered. The reader's limit of 256 counts every JSON object and array, and the
// build's limit of 100 counts scene objects. The case with 101 objects has 1 + 1 + 101 + 100 = 203
// JSON levels, so it passes the reader and is stopped by the build.
INSTANTIATE_TEST_SUITE_P(
    Files, SceneDepthTest,
    testing::Values(
        DepthCase{"DeepChildren",
                  {{"scenes/Main.json", R"({"objects": [)" + nestedChildren(30000) + "]}"}},
                  "{dir}/scenes/Main.json:/objects/0/children/0/children/0/"},
        DepthCase{"DeepArrays",
                  {{"scenes/Main.json", R"({"objects": )" + repeat("[", 200000) + repeat("]", 200000) + "}"}},
                  "nested more than 256 levels deep"},
        DepthCase{"DeepObjectsInAField",
                  {{"scenes/Main.json",
                    R"({"objects": [{"name": "A", "components": [{"type": "TestProbe", "label": )" +
                        repeat(R"({"a": )", 100000) + "1" + repeat("}", 100000) + "}]}]}"}},
                  "{dir}/scenes/Main.json:/objects/0/components/0/label/a/a/a/"},
        DepthCase{"ObjectsDeeperThanTheLimit",
                  {{"scenes/Main.json", R"({"objects": [)" + nestedChildren(kMaxObjectDepth + 1) + "]}"}},
                  "objects nested more than 100 levels deep"},
        DepthCase{"DeepThroughPrefabs", prefabChain(12), "{dir}/prefabs/P9.json:/children/0/children/0/"},
        DepthCase{"DeepPrefabFile",
                  {{"prefabs/Deep.json", nestedChildren(5000)},
                   {"scenes/Main.json", R"({"objects": [{"prefab": "Deep"}]})"}},
                  "nested more than 256 levels deep (in the instance at {dir}/scenes/Main.json:/objects/0)"}),
    [](const testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

TEST_F(SceneLimitsTest, ObjectsJustInsideTheDepthLimitLoad) {
    // The limit is inclusive: an object at level 100 is still built.
    write("scenes/Main.json", R"({"objects": [)" + nestedChildren(kMaxObjectDepth) + "]}");
    EXPECT_THAT(load(), ElementsAre());
}

TEST_F(SceneLimitsTest, DeepChildrenNameTheDepthThatWasRefused) {
    write("scenes/Main.json", R"({"objects": [)" + nestedChildren(kMaxObjectDepth + 1) + "]}");
    // With 101 objects the first is /objects/0 and the refused one lies 100 child steps below it,
    // hence one step for each allowed level.
    std::string ptr = "/objects/0" + repeat("/children/0", kMaxObjectDepth);
    EXPECT_THAT(load(), ElementsAre(expand("{dir}/scenes/Main.json:" + ptr +
                                           ": objects nested more than 100 levels deep")));
}

// Files with repeated keys and the complete list of errors they must give, in order.
struct DuplicateCase {
    const char* name;
    std::map<std::string, std::string> files;
    std::vector<std::string> errors;  // every error, "{dir}" for the assets folder
    bool assets = false;              // read assets.json instead of the scene
};

class DuplicateKeyTest : public SceneLimitsTest, public testing::WithParamInterface<DuplicateCase> {};

// A key given twice used to keep its last value without a word.
TEST_P(DuplicateKeyTest, IsAnErrorAtItsPointer) {
    writeAll(GetParam().files);
    std::vector<std::string> want;
    for (const std::string& e : GetParam().errors) want.push_back(expand(e));
    // Compares whole lists, so an extra error, a missing one or a different order fails too. Only
    // the chosen reader runs.
    EXPECT_EQ(GetParam().assets ? loadAssets() : load(), want);
}

// Repeats are reported in the order they are met, so the inner "count" comes before the second
// "objects". In KeyWithSlash the slash inside the key is written ~1, since a bare slash would
// separate two steps of the pointer. That override also names an object the prefab lacks, yet only
// the repeat is expected: a file with repeated keys does not get as far as being built.
INSTANTIATE_TEST_SUITE_P(
    Files, DuplicateKeyTest,
    testing::Values(
        DuplicateCase{"ObjectName",
                      {{"scenes/Main.json", R"({"objects": [{"name": "A"}, {"name": "B", "name": "C"}]})"}},
                      {"{dir}/scenes/Main.json:/objects/1/name: the key \"name\" is given twice"}},
        DuplicateCase{
            "FieldAndEveryOther",
            {{"scenes/Main.json",
              R"({"objects": [{"name": "A", "components": [{"type": "TestProbe", "count": 1, "count": 2}]}],
                  "objects": []})"}},
            {"{dir}/scenes/Main.json:/objects/0/components/0/count: the key \"count\" is given twice",
             "{dir}/scenes/Main.json:/objects: the key \"objects\" is given twice"}},
        DuplicateCase{
            "KeyWithSlash",
            {{"prefabs/S.json", R"({"name": "S", "children": [{"name": "P"}]})"},
             {"scenes/Main.json", R"({"objects": [{"prefab": "S", "override": {"P/Q": {}, "P/Q": {}}}]})"}},
            {"{dir}/scenes/Main.json:/objects/0/override/P~1Q: the key \"P/Q\" is given twice"}},
        DuplicateCase{"InAPrefab",
                      {{"prefabs/S.json", R"({"name": "S", "tag": "a", "tag": "b"})"},
                       {"scenes/Main.json", R"({"objects": [{"prefab": "S"}]})"}},
                      {"{dir}/prefabs/S.json:/tag: the key \"tag\" is given twice (in the instance at "
                       "{dir}/scenes/Main.json:/objects/0)"}},
        DuplicateCase{"Asset",
                      {{"assets.json", R"({"textures": {"white": {"color": [1, 1, 1, 1]},
                                                       "white": {"color": [0, 0, 0, 1]}}})"}},
                      {"{dir}/assets.json:/textures/white: the key \"white\" is given twice"},
                      true}),
    [](const testing::TestParamInfo<DuplicateCase>& info) { return std::string(info.param.name); });

TEST_F(SceneLimitsTest, ADuplicateInTheSceneListIsLoggedWithItsPointer) {
    // Written before install(), which puts in its own list only when there is none.
    write("scenes/scene-list.json", R"({"scenes": ["Main"], "scenes": ["Other"]})");
    World world;
    install(world);
    // install() hands back no errors, so the log is the place to look. The cursor was set in
    // SetUp, before the list was read.
    EXPECT_THAT(
        loggedErrors(),
        ElementsAre(expand("{dir}/scenes/scene-list.json:/scenes: the key \"scenes\" is given twice")));
}

// Names of prefabs and asset files, each with what the error must say. "{out}" stands for a folder
// outside the assets folder that holds Evil.json and Dir/Evil.json, which must never be read.
struct NameCase {
    // Both texts are templates that go through fill() before use, because the temporary folders
    // are known only at run time.
    const char* name;
    const char* error;
};

// Names with dot parts are refused by their spelling, not by where they end up: "./Stop" would
// reach the existing prefabs/Stop.json and is still an error. The two link names look harmless and
// can be caught only by following the links. In the last name C++ leaves two backslashes, which
// JSON reads as one.
const NameCase outsideNames[] = {
    {"{out}/Evil", "is an absolute path"},
    {"../../{outName}/Evil", "without \".\", \"..\""},
    {"../scenes/Main", "without \".\", \"..\""},
    {"sub/../Evil", "without \".\", \"..\""},
    {"./Stop", "without \".\", \"..\""},
    {"Link", "leads outside {dir}/prefabs"},      // prefabs/Link.json -> {out}/Evil.json
    {"Out/Evil", "leads outside {dir}/prefabs"},  // prefabs/Out -> {out}/Dir
    {"a\\\\b", "is not a file name"},
};

class OutsideNames : public SceneLimitsTest {
protected:
    void SetUp() override {
        // The base SetUp registers the component types and sets the log cursor.
        SceneLimitsTest::SetUp();
        // The folder must exist first, because an ofstream does not create folders and would fail
        // without a word.
        fs::create_directories(out_.path() / "Dir");
        // The targets really exist, so a refusal can't be mistaken for a missing file.
        std::ofstream(out_.path() / "Evil.json") << R"({"name": "Evil"})";
        std::ofstream(out_.path() / "Dir/Evil.json") << R"({"name": "Evil"})";
        std::ofstream(out_.path() / "Evil.png") << "not read";
        // A link can't be made in a folder that isn't there, and write() creates prefabs only
        // further down.
        fs::create_directories(dir_ / "prefabs");
        fs::create_symlink(out_.path() / "Evil.json", dir_ / "prefabs/Link.json");
        fs::create_symlink(out_.path() / "Dir", dir_ / "prefabs/Out");
        fs::create_symlink(out_.path() / "Evil.png", dir_ / "Link.png");
        fs::create_symlink(out_.path() / "Dir", dir_ / "Out");
        write("prefabs/Stop.json", R"({"name": "Stop"})");
    }
    std::string fill(std::string s) const {
        // The order of the two placeholders doesn't matter, since "{out}" with its closing brace
        // does not match inside "{outName}". The loop ends when none is left, so a replacement
        // must not contain its own placeholder. generic_string keeps forward slashes, which need
        // no escaping inside JSON.
        for (auto [from, to] :
             {std::pair<std::string, std::string>{"{outName}", out_.path().filename().string()},
              {"{out}", out_.path().generic_string()}})
            for (std::size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, from.size(), to);
        return expand(s);
    }
    const test::TempDir out_{"kb-outside"};
};

TEST_F(OutsideNames, APrefabLoadsOnlyFromThePrefabsFolder) {
    for (const NameCase& c : outsideNames) {
        SCOPED_TRACE(c.name);
        // Overwrites the same scene for each name. That works because load() makes a new loader
        // every time.
        write("scenes/Main.json", R"({"objects": [{"prefab": ")" + fill(c.name) + R"("}]})");
        const std::vector<std::string> errors = load();
        ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
        // The pointer shows which value was refused; the next check shows that it was refused for
        // the right reason.
        EXPECT_THAT(errors[0], HasSubstr(expand("{dir}/scenes/Main.json:/objects/0/prefab: not a prefab")));
        EXPECT_THAT(errors[0], HasSubstr(fill(c.error)));
    }
    // Names that stay inside still work, in a subfolder too.
    write("prefabs/Kit/Stop.json", R"({"name": "KitStop"})");
    // Guards against a check that is too strict: a slash in a prefab name is allowed as long as
    // the path stays inside.
    write("scenes/Main.json", R"({"objects": [{"prefab": "Stop"}, {"prefab": "Kit/Stop"}]})");
    EXPECT_THAT(load(), ElementsAre());
}

TEST_F(OutsideNames, AnAssetFileLoadsOnlyFromTheAssetsFolder) {
    // Asset files are looked up from the assets folder itself, so one step up is enough to leave
    // it, where a prefab name needs two.
    const NameCase files[] = {
        {"{out}/Evil.png", "is an absolute path"},
        {"../{outName}/Evil.png", "without \".\", \"..\""},
        {"Link.png", "leads outside {dir}"},
        {"Out/Evil.json", "leads outside {dir}"},
    };
    for (const NameCase& c : files) {
        SCOPED_TRACE(c.name);
        write("assets.json", R"({"textures": {"t": {"file": ")" + fill(c.name) + R"("}}})");
        const std::vector<std::string> errors = loadAssets();
        ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
        EXPECT_THAT(errors[0], HasSubstr(expand("{dir}/assets.json:/textures/t/file: ")));
        EXPECT_THAT(errors[0], HasSubstr(fill(c.error)));
    }
}

// A null component gives bare objects, and a null error means the scene must load.
struct SizeCase {
    const char* name;
    int objects;
    const char* component;  // on every object, or none
    const char* error;
};

class SceneSizeTest : public SceneLimitsTest, public testing::WithParamInterface<SizeCase> {};

// Tens of thousands of bodies at one point once took gigabytes in the physics broadphase: a scene
// past the limits is refused before anything of it reaches the physics world.
TEST_P(SceneSizeTest, PastTheLimitIsRefused) {
    // Without this the collider types would be unknown and the load would fail for the wrong
    // reason.
    registerPhysicsTypes();
    const SizeCase& c = GetParam();
    std::string objects;
    const std::string one =
        std::string(R"({"name": "O")") +
        (c.component ? R"(, "components": [{"type": ")" + std::string(c.component) + "\"}]" : "") + "}";
    // Every object has the same text, so only their number decides the outcome.
    for (int i = 0; i < c.objects; ++i) objects += (i ? ", " : "") + one;
    write("scenes/Main.json", "{\"objects\": [" + objects + "]}");
    // Five objects are past the limit in the failing cases but one error is expected, as building
    // stops at the first.
    if (c.error)
        EXPECT_THAT(load(), ElementsAre(expand(c.error)));
    else
        EXPECT_THAT(load(), ElementsAre());
}

// Pointers count from zero, so /objects/50000 is the 50001st object and /objects/1000 the 1001st:
// the limits themselves are allowed. The last case proves that by loading exactly kMaxSceneBodies
// colliders.
INSTANTIATE_TEST_SUITE_P(
    Scenes, SceneSizeTest,
    testing::Values(
        SizeCase{"Objects", kMaxSceneObjects + 5, nullptr,
                 "{dir}/scenes/Main.json:/objects/50000: more than 50000 objects in one scene; the "
                 "scene is not built further"},
        SizeCase{"Bodies", kMaxSceneBodies + 5, "BoxCollider",
                 "{dir}/scenes/Main.json:/objects/1000/components/0: more than 1000 physics bodies "
                 "and colliders in one scene; the scene is not built further"},
        SizeCase{"BodiesAtTheLimit", kMaxSceneBodies, "SphereCollider", nullptr}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kb::scenetest
