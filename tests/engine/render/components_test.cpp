/*
 * Checks which camera a world draws with and how the fields of render components take values from
 * JSON. The camera cases each build a world of their own and compare the address that activeCamera
 * returns. The field cases share one world with a single material, set values by field name
 * through the component's type, and let AssetContext look names up in that world and collect the
 * complaints. Accepted values stay in place from case to case, so the states compared at the end
 * depend on the order of the table.
 */
#include "engine/render/components.hpp"
#include "engine/core/field_json.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/world.hpp"

namespace kb {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Answers lookups from one world, which must outlive it, and keeps errors in a list so that a test
// can compare them.
class AssetContext : public BindContext {
public:
    explicit AssetContext(World& w) : w_(w) {}
    Object* resolveObject(const std::string& path) override { return w_.find(path); }
    Asset* resolveAsset(const std::string& kind, const std::string& name) override {
        return w_.asset(kind, name);
    }
    // The pointer is put in front when the error is raised, so a setter that has stepped into a
    // list is reported with the index: the second of two materials gives a path ending in "/1".
    void error(const std::string& reason) override { errors.push_back(pointer + ": " + reason); }
    std::vector<std::string> errors;

private:
    World& w_;
};

// A camera counts only if its object is active and the component itself is enabled. With depths 1,
// 3 and 3 the answer is index 1, the earlier of the two deepest.
TEST(ActiveCameraTest, DeepestActiveCameraWinsAndTiesGoToTheFirst) {
    registerRenderTypes();
    struct Cam {
        float depth;
        bool active = true, enabled = true;
    };
    struct Case {
        const char* name;
        std::vector<Cam> cams;
        int expected;  // index into cams, -1 for none
    };
    const Case cases[] = {
        {"one", {{0}}, 0},
        {"deepest", {{-1}, {2}, {1}}, 1},
        {"tie goes to the first created", {{1}, {3}, {3}}, 1},
        {"deepest inactive", {{1}, {5, false}}, 0},
        {"deepest disabled", {{1}, {5, true, false}}, 0},
        {"negative depths", {{-3}, {-2}}, 1},
        {"none active", {{1, false}, {2, true, false}}, -1},
        {"none", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        std::vector<Camera*> made;
        for (const Cam& cam : c.cams) {
            auto* camera = w.addComponent<Camera>(w.createObject("Camera"));
            camera->setDepth(cam.depth);
            camera->object()->setActive(cam.active);
            camera->setEnabled(cam.enabled);
            made.push_back(camera);
        }
        EXPECT_EQ(activeCamera(w), c.expected < 0 ? nullptr : made[c.expected]);
    }
}

// destroy() only marks the object, and the camera has to be passed over from that moment on. The
// second check, after the frame has run, makes sure the answer stays the same.
TEST(ActiveCameraTest, DestroyedCameraHandsOverAtTheEndOfTheFrame) {
    World w;
    auto* low = w.addComponent<Camera>(w.createObject("Main"));
    auto* high = w.addComponent<Camera>(w.createObject("Cutscene"));
    high->setDepth(1);
    w.destroy(high->object());
    EXPECT_EQ(activeCamera(w), low);  // pending destruction already hides it
    w.frame(1.0 / 60);
    EXPECT_EQ(activeCamera(w), low);
}

TEST(RenderFieldsTest, SceneValuesAreCheckedByName) {
    registerRenderTypes();
    World w;
    w.addAsset<Material>("Road");
    Object* o = w.createObject("Street");
    auto* renderer = w.addComponent<MeshRenderer>(o);
    auto* light = w.addComponent<Light>(o);
    auto* rain = w.addComponent<ParticleEmitter>(o);
    struct Case {
        Component* component;
        const char* field;
        const char* json;
        const char* error;  // null when accepted
    };
    const Case cases[] = {
        {renderer, "mesh", R"("cylinder")", nullptr},
        {renderer, "mesh", R"("models/bus.obj")", nullptr},
        {renderer, "mesh", R"("cilinder")", R"(no primitive mesh "cilinder")"},
        {renderer, "mesh", "3", "expected a mesh"},
        {renderer, "material", R"("Road")", nullptr},
        {renderer, "material", R"("Rooad")", R"(no material "Rooad")"},
        {renderer, "materials", R"(["Road", "Grass"])", R"(/1: no material "Grass")"},
        {light, "kind", R"("ambient")", nullptr},
        {light, "kind", R"("point")", R"(expected one of "directional", "ambient")"},
        {rain, "kind", R"("snow")", nullptr},
        {rain, "kind", "true", R"(expected one of "rain", "snow")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.json);
        // A new context for each case, so that errors holds nothing from earlier ones.
        AssetContext ctx(w);
        ctx.pointer = "/objects/0/components/0/" + std::string(c.field);
        const bool ok =
            c.component->type()->field(c.field)->set(c.component, nlohmann::json::parse(c.json), ctx);
        EXPECT_EQ(ok, c.error == nullptr);
        if (c.error)
            EXPECT_THAT(ctx.errors, ElementsAre(HasSubstr(c.error)));
        else
            EXPECT_THAT(ctx.errors, IsEmpty());
    }
    // Rejected values must leave no trace: the misspelt mesh and material did not replace the good
    // ones, and the list with one unknown name was refused as a whole, so "materials" is absent.
    // The rate was never set here, so 200 is its default.
    EXPECT_EQ(renderer->state(), nlohmann::json::parse(R"({"mesh": "models/bus.obj", "material": "Road"})"));
    EXPECT_EQ(light->kind(), LightKind::Ambient);
    EXPECT_EQ(rain->state(), nlohmann::json::parse(R"({"kind": "snow", "rate": 200})"));
}

}  // namespace
}  // namespace kb
