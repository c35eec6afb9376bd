// The renderer on a real OpenGL context (SDL's offscreen driver, Mesa's software renderer): what is
// in view shows in its material's colour, what is out of view is culled, material and texture changes
// show at once, fog and weather follow the graphics quality, and one mesh with one material is one
// draw call.
#include "engine/render/render_system.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/anim/animator.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/sdl_window.hpp"
#include "engine/render/components.hpp"
#include "engine/render/gl_draw2d.hpp"
#include "engine/render/gl_util.hpp"
#include "engine/render/material.hpp"
#include "tests/support/offscreen_window.hpp"
#include "tests/support/temp_dir.hpp"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace kb {
namespace {

namespace fs = std::filesystem;

constexpr glm::ivec2 kSize{320, 180};

class RenderSystemTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        window_ = test::openOffscreenWindow("render test", kSize.x, kSize.y, openError_);
    }
    static void TearDownTestSuite() { test::closeOffscreenWindow(window_); }

    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no OpenGL context from SDL's offscreen driver: " << openError_;
        registerRenderTypes();
        world = std::make_unique<World>();
        world->clock().setFixedFrameStep(1.0 / 60);
        Object* camObj = world->createObject("Camera");
        camObj->setPosition({0, 1, -10});
        camera = world->addComponent<Camera>(camObj);
        camera->setClearColor({0, 0, 0.5f, 1});
        Object* sun = world->createObject("Sun");
        sun->setEulerAngles({90, 0, 0});  // straight down: lit tops, dark sides
        world->addComponent<Light>(sun);
        white = &world->addAsset<Texture>("White");
        paint = &world->addAsset<Material>("Paint");
        paint->setMainTexture(white);
        paint->setColor({1, 0, 0, 1});
        renderer = &world->system<RenderSystem>();
        renderer->setAssetsDir(assets);
    }

    void TearDown() override {
        world.reset();  // the renderer's GL objects go while the context is current
        if (!assets.empty()) fs::remove_all(assets);
    }

    Object* box(glm::vec3 at, Material* m, glm::vec3 scale = glm::vec3(2)) {
        Object* o = world->createObject("Box");
        o->setPosition(at);
        o->setLocalScale(scale);
        auto* r = world->addComponent<MeshRenderer>(o);
        r->setMesh("box");
        r->setMaterial(m);
        return o;
    }

    glm::vec4 pixel(glm::vec2 at) {
        glm::ivec2 size;
        px = renderer->capture(size);
        EXPECT_EQ(size, kSize);
        const auto i = (static_cast<std::size_t>(at.y) * static_cast<std::size_t>(size.x) +
                        static_cast<std::size_t>(at.x)) *
                       4;
        return glm::vec4(px[i], px[i + 1], px[i + 2], px[i + 3]) / 255.0f;
    }
    glm::vec4 centre() { return pixel(glm::vec2(kSize) / 2.0f); }
    // The pixel where a point of the world shows.
    glm::vec4 pixelOf(glm::vec3 p) {
        const auto at = RenderSystem::worldToScreen(*camera, kSize, p);
        EXPECT_TRUE(at) << "behind the camera";
        return at ? pixel(*at) : glm::vec4(-1);
    }

    static std::unique_ptr<Window> window_;
    static std::string openError_;
    std::unique_ptr<World> world;
    Camera* camera = nullptr;
    Texture* white = nullptr;
    Material* paint = nullptr;
    RenderSystem* renderer = nullptr;
    std::vector<std::uint8_t> px;
    fs::path assets = fs::temp_directory_path() / ("kb_render_" + std::to_string(::getpid()));
};
std::unique_ptr<Window> RenderSystemTest::window_;
std::string RenderSystemTest::openError_;

TEST_F(RenderSystemTest, WhatIsInViewShowsInItsColourAndWhatIsBehindIsCulled) {
    Object* b = box({0, 1, 0}, paint);
    // Facing the camera: lit by ambient only (the sun shines straight down), still clearly red.
    const glm::vec4 front = centre();
    EXPECT_GT(front.r, 0.3f);
    EXPECT_LT(front.g, 0.05f);
    EXPECT_EQ(renderer->stats().drawn, 1);
    // It lands where worldToScreen says it does.
    const auto at = RenderSystem::worldToScreen(*camera, kSize, b->position());
    ASSERT_TRUE(at);
    EXPECT_NEAR(at->x, kSize.x / 2.0f, 0.5f);
    EXPECT_NEAR(at->y, kSize.y / 2.0f, 0.5f);

    b->setPosition({0, 1, -20});  // behind the camera
    EXPECT_FALSE(RenderSystem::worldToScreen(*camera, kSize, b->position()));
    const glm::vec4 sky = centre();
    EXPECT_EQ(renderer->stats().objects, 1);
    EXPECT_EQ(renderer->stats().drawn, 0);
    EXPECT_NEAR(sky.b, 0.5f, 0.01f);
    EXPECT_NEAR(sky.r, 0.0f, 0.01f);

    b->setActive(false);
    centre();
    EXPECT_EQ(renderer->stats().objects, 0);
}

// The frame draws what the animator did in it, though the renderer was made first (as the game makes
// it): the picture is never a frame behind the motions.
TEST_F(RenderSystemTest, AnAnimatedObjectIsDrawnWhereTheAnimatorPutItInThatFrame) {
    Object* b = box({-3, 1, 0}, paint);
    auto* anim = world->addComponent<Animator>(b);
    AnimMotion slide;
    slide.flag = "open";
    slide.hasPosition = true;
    slide.position = {3, 1, 0};
    slide.seconds = 0.001f;  // there within the frame
    anim->setMotions({slide});
    world->frame(1.0 / 60);  // at rest
    anim->setBool("open", true);
    world->frame(1.0 / 60);
    ASSERT_EQ(b->position(), glm::vec3(3, 1, 0)) << "the animator moved it this frame";
    // What that frame drew, as it left the back buffer.
    auto drawnAt = [&](glm::vec3 p) {
        const auto at = RenderSystem::worldToScreen(*camera, kSize, p);
        EXPECT_TRUE(at);
        std::uint8_t rgba[4] = {0, 0, 0, 0};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(static_cast<int>(at->x), kSize.y - 1 - static_cast<int>(at->y), 1, 1, GL_RGBA,
                     GL_UNSIGNED_BYTE, rgba);
        return glm::vec4(rgba[0], rgba[1], rgba[2], rgba[3]) / 255.0f;
    };
    EXPECT_GT(drawnAt({3, 1, 0}).r, 0.3f) << "drawn where the animator put it";
    EXPECT_LT(drawnAt({-3, 1, 0}).r, 0.05f) << "not where it was";
}

// The lower levels draw the world at fewer pixels and scale it up: it stays where it was, in its colour.
TEST_F(RenderSystemTest, EveryQualityShowsTheWorldInPlaceAtTheWindowsSize) {
    Object* b = box({3, 1, 0}, paint);
    for (int quality : {0, 1, 2, 0}) {
        SCOPED_TRACE("quality " + std::to_string(quality));
        world->setQualityLevel(quality);
        const glm::vec4 front = pixelOf(b->position());
        EXPECT_GT(front.r, 0.3f);
        EXPECT_LT(front.g, 0.05f);
        const glm::vec4 sky = pixel({2, 2});
        EXPECT_NEAR(sky.b, 0.5f, 0.01f);
        EXPECT_NEAR(sky.r, 0.0f, 0.01f);
    }
}

TEST_F(RenderSystemTest, MaterialAndTextureChangesShowOnTheNextDraw) {
    box({0, 1, 0}, paint);
    Texture& green = world->addAsset<Texture>("Green");
    green.setColor({0, 1, 0, 1});
    EXPECT_GT(centre().r, 0.3f);
    // A livery is a swap of the main texture; a colour texture tints.
    paint->setColor({1, 1, 1, 1});
    paint->setMainTexture(&green);
    glm::vec4 c = centre();
    EXPECT_GT(c.g, 0.3f);
    EXPECT_LT(c.r, 0.05f);
    green.setColor({0, 0, 1, 1});
    c = centre();
    EXPECT_GT(c.b, 0.3f);
    EXPECT_LT(c.g, 0.05f);
    // An emission map adds light on top of the sun and sky.
    const float unlit = c.b;
    paint->setTexture("_EmissionMap", &green);
    EXPECT_GT(centre().b, unlit + 0.2f);
}

TEST_F(RenderSystemTest, TexturesLoadFromImageFilesAndMissingOnesAreReported) {
    fs::create_directories(assets / "textures");
    const std::uint8_t greenPx[4 * 4] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    ASSERT_TRUE(stbi_write_png((assets / "textures/green.png").c_str(), 2, 2, 4, greenPx, 8));
    Texture& file = world->addAsset<Texture>("FromFile");
    file.setFile("textures/green.png");
    paint->setColor({1, 1, 1, 1});
    paint->setMainTexture(&file);
    box({0, 1, 0}, paint);
    glm::vec4 c = centre();
    EXPECT_GT(c.g, 0.3f);
    EXPECT_LT(c.r, 0.05f);
    EXPECT_EQ(file.width(), 2);

    Log::clear();
    Texture& gone = world->addAsset<Texture>("Gone");
    gone.setFile("textures/gone.png");
    paint->setMainTexture(&gone);
    c = centre();
    EXPECT_GT(c.r, 0.2f);  // drawn in magenta, so a missing file stands out
    EXPECT_GT(c.b, 0.2f);
    bool reported = false;
    for (const auto& l : Log::lines())
        reported = reported || l.text.find("textures/gone.png") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST_F(RenderSystemTest, TheRendererAndTheUiShareOneTextureThatFollowsItsFileAndGoesWithThem) {
    fs::create_directories(assets / "textures");
    const std::uint8_t green[4] = {0, 255, 0, 255}, red[4] = {255, 0, 0, 255};
    ASSERT_TRUE(stbi_write_png((assets / "textures/green.png").c_str(), 1, 1, 4, green, 4));
    ASSERT_TRUE(stbi_write_png((assets / "textures/red.png").c_str(), 1, 1, 4, red, 4));
    Texture& livery = world->addAsset<Texture>("Livery");
    livery.setFile("textures/green.png");
    paint->setColor({1, 1, 1, 1});
    paint->setMainTexture(&livery);
    box({0, 1, 0}, paint);
    // The same image in a corner of the UI.
    auto ui = std::make_unique<GlDraw2D>(assets);
    renderer->setUiPass([&](glm::ivec2 size) {
        ui->begin(size);
        ui->image({0, 0, 20, 20}, &livery, glm::vec4(1));
        ui->end();
    });
    auto greenish = [](glm::vec4 c) { return c.g > 0.3f && c.r < 0.05f; };
    auto reddish = [](glm::vec4 c) { return c.r > 0.3f && c.g < 0.05f; };
    EXPECT_TRUE(greenish(centre()));
    EXPECT_TRUE(greenish(pixel({10, 10})));

    std::shared_ptr<gl::TextureCache> cache = gl::TextureCache::forCurrentContext();
    EXPECT_EQ(cache->size(), 1u) << "one texture for both";
    const GLuint before = cache->get(livery, assets, "test");
    livery.setFile("textures/red.png");  // a new livery
    EXPECT_TRUE(reddish(centre()));
    EXPECT_TRUE(reddish(pixel({10, 10})));
    EXPECT_EQ(cache->size(), 1u);
    const GLuint after = cache->get(livery, assets, "test");
    if (after != before) {
        EXPECT_FALSE(glIsTexture(before)) << "the old image is freed";
    }

    // The textures go when the renderer and the UI pass are gone.
    EXPECT_TRUE(glIsTexture(after));
    world.reset();
    ui.reset();
    cache.reset();
    EXPECT_FALSE(glIsTexture(after));
    EXPECT_EQ(gl::TextureCache::forCurrentContext()->size(), 0u);
}

TEST_F(RenderSystemTest, OneMeshWithOneMaterialIsOneDrawCall) {
    Material& other = world->addAsset<Material>("Other");
    other.setColor({0, 1, 0, 1});
    for (int i = 0; i < 40; ++i)
        box({static_cast<float>(i % 8) - 4, static_cast<float>(i / 8) - 1, 20}, paint, glm::vec3(0.5f));
    centre();
    EXPECT_EQ(renderer->stats().drawn, 40);
    EXPECT_EQ(renderer->stats().batches, 1);
    box({0, 1, 0}, &other);
    Object* s = box({2, 1, 0}, paint);
    s->getComponent<MeshRenderer>()->setMesh("sphere");
    EXPECT_GT(centre().g, 0.3f);
    EXPECT_EQ(renderer->stats().batches, 3);
}

TEST_F(RenderSystemTest, FogFadesDistantObjectsIntoTheSky) {
    camera->setClipPlanes(0.3f, 1000);
    Object* b = box({0, 1, 0}, paint);
    const glm::vec4 near = centre();
    b->setPosition({0, 1, 380});
    b->setLocalScale(glm::vec3(80));
    const glm::vec4 far = centre();
    // Towards the clear colour (0, 0, 0.5).
    EXPECT_LT(far.r, near.r - 0.2f);
    EXPECT_GT(far.b, near.b + 0.2f);
    EXPECT_EQ(renderer->stats().drawn, 1);
    // Wholly past the fog's end (420 m on a clear day) it is the sky's colour, so it is not drawn.
    b->setPosition({0, 1, 560});
    const glm::vec4 gone = centre();
    EXPECT_EQ(renderer->stats().drawn, 0);
    EXPECT_NEAR(gone.b, 0.5f, 0.01f);
    EXPECT_NEAR(gone.r, 0.0f, 0.01f);
}

// A part covers a few pixels up close; far off (320 x 180, 60 degrees: about 156 pixels per metre at a
// metre) the same part would cover under two and is left out, while a big one there still draws.
TEST_F(RenderSystemTest, APartTooSmallToSeeIsNotDrawnButABigOneThereIs) {
    struct Case {
        float distance, size;
        int drawn;
    };
    for (const Case& c : {Case{10, 0.2f, 1}, Case{100, 0.2f, 0}, Case{100, 4.0f, 1}}) {
        Object* b = box({0, 1, c.distance - 10}, paint, glm::vec3(c.size));
        centre();
        EXPECT_EQ(renderer->stats().drawn, c.drawn) << c.size << " m at " << c.distance << " m";
        b->setActive(false);
    }
}

// Faces turned away from the camera are not drawn: a plane seen from below leaves the sky, from above
// it shows its colour.
TEST_F(RenderSystemTest, OnlyTheFrontOfAFaceIsDrawn) {
    Object* p = box({0, 1, 0}, paint, glm::vec3(1));
    p->getComponent<MeshRenderer>()->setMesh("plane");
    const auto seen = [&](float y) {
        camera->object()->setPosition({0, y, 0});
        camera->object()->setEulerAngles({y > 1 ? 90.0f : -90.0f, 0, 0});
        return centre();
    };
    EXPECT_GT(seen(4).r, 0.3f);
    const glm::vec4 below = seen(-2);
    EXPECT_NEAR(below.r, 0.0f, 0.01f);
    EXPECT_NEAR(below.b, 0.5f, 0.01f);
}

// A picture half red, half green across: once over the face it shows both halves; tiled by the
// object's size, a 2 m face with a 4 m tile shows only the first quarter of it, red.
TEST_F(RenderSystemTest, ATiledMaterialRepeatsByTheObjectsSizeNotPerFace) {
    fs::create_directories(assets / "textures");
    std::uint8_t halves[8 * 4];
    for (int x = 0; x < 8; ++x) {
        const std::uint8_t c[4] = {static_cast<std::uint8_t>(x < 4 ? 255 : 0),
                                   static_cast<std::uint8_t>(x < 4 ? 0 : 255), 0, 255};
        std::copy(c, c + 4, halves + x * 4);
    }
    ASSERT_TRUE(stbi_write_png((assets / "textures/halves.png").c_str(), 8, 1, 4, halves, 32));
    Texture& file = world->addAsset<Texture>("Halves");
    file.setFile("textures/halves.png");
    paint->setColor({1, 1, 1, 1});
    paint->setMainTexture(&file);
    box({0, 1, 0}, paint);  // 2 m across, its front face 9 m from the camera
    const glm::vec3 left(-0.5f, 1, -1), right(0.5f, 1, -1);
    EXPECT_GT(std::abs(pixelOf(left).r - pixelOf(right).r), 0.2f) << "untiled, the two halves show";
    paint->setTile({4, 4});
    for (const glm::vec3 p : {left, right}) {
        const glm::vec4 c = pixelOf(p);
        EXPECT_GT(c.r, 0.2f);
        EXPECT_LT(c.g, 0.05f);
    }
}

// Panes on a red wall, one bay per metre: the middle of a bay is glass, its edge wall.
TEST_F(RenderSystemTest, PanesShowTheirGlassInTheMiddleOfEveryBayAndTheWallAround) {
    paint->setTile({1, 1});
    paint->setPanes({0.25f, 0.25f, 0.75f, 0.75f});
    paint->setPaneColor({0, 0, 1, 1});
    box({0, 1, 0}, paint);  // 2 m across: two bays each way on the face towards the camera
    const glm::vec4 g = pixelOf({0.5f, 1.5f, -1}), w = pixelOf({0.02f, 1.02f, -1});
    EXPECT_GT(g.b, 0.2f);
    EXPECT_LT(g.r, 0.05f);
    EXPECT_GT(w.r, 0.2f);
    EXPECT_LT(w.b, 0.05f);
}

TEST_F(RenderSystemTest, WeatherDrawsWhileItsObjectIsActiveAndQualityThinsIt) {
    Object* rain = world->createObject("Rain");
    auto* e = world->addComponent<ParticleEmitter>(rain);
    e->setRate(1000);
    world->setQualityLevel(2);
    centre();
    const int high = renderer->stats().particles;
    EXPECT_GT(high, 0);
    world->setQualityLevel(0);
    centre();
    EXPECT_GT(renderer->stats().particles, 0);
    EXPECT_LT(renderer->stats().particles, high);
    e->setKind(WeatherKind::Snow);
    centre();
    EXPECT_GT(renderer->stats().particles, 0);
    rain->setActive(false);
    centre();
    EXPECT_EQ(renderer->stats().particles, 0);
}

TEST(AtmosphereTest, LowerQualityDrawsLessFarAndRainClosesTheView) {
    struct Case {
        int quality;
        bool rain;
    };
    const Case cases[] = {{0, false}, {1, false}, {2, false}, {0, true}, {1, true}, {2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.quality) + (c.rain ? " rain" : " dry"));
        const auto a = RenderSystem::atmosphere(800, c.quality, c.rain, 1500);
        EXPECT_LE(a.fogEnd, a.farPlane);  // nothing pops out of the distance
        EXPECT_LT(a.fogStart, a.fogEnd);
        if (c.quality > 0) {
            const auto lower = RenderSystem::atmosphere(800, c.quality - 1, c.rain, 1500);
            EXPECT_LT(lower.farPlane, a.farPlane);
            EXPECT_LT(lower.particles, a.particles);
            EXPECT_LT(lower.fogEnd, a.fogEnd);  // in the rain too, where the fog is nearer than the far plane
            EXPECT_GT(lower.minPixels, a.minPixels);
            EXPECT_GT(lower.minBlended, a.minBlended);
            EXPECT_LT(lower.renderScale, a.renderScale);
        }
        if (c.rain) {
            EXPECT_LT(a.fogEnd, RenderSystem::atmosphere(800, c.quality, false, 1500).fogEnd);
        }
    }
    EXPECT_EQ(RenderSystem::atmosphere(800, 2, true, 0).particles, 0);
    EXPECT_EQ(RenderSystem::atmosphere(800, 2, false, 0).renderScale, 1);  // the high level is full size
}

}  // namespace
}  // namespace kb

namespace kb {
namespace {

// A screenshot that cannot be written whole says why and leaves no cut PNG behind; no GL needed.
TEST(Screenshot, EveryWriteIsCheckedAndAFailureNamesItsCause) {
    const test::TempDir tmp("kb-shot");
    const std::vector<std::uint8_t> px(64 * 32 * 4, 200);
    const struct {
        std::filesystem::path file;
        const char* why;  // empty: written
    } cases[] = {
        {"/dev/full", "cannot write /dev/full: No space left on device"},
        {tmp.path() / "missing" / "a.png", "No such file or directory"},
        {tmp.path(), "Is a directory"},
        {tmp.path() / "ok.png", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        std::string error;
        EXPECT_EQ(RenderSystem::writePng(c.file, 64, 32, px.data(), error), !*c.why);
        if (*c.why) {
            EXPECT_NE(error.find(c.why), std::string::npos) << error;
            continue;
        }
        std::ifstream in(c.file, std::ios::binary);
        char magic[8] = {};
        in.read(magic, 8);
        EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    }
}

}  // namespace
}  // namespace kb
