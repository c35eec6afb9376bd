// Draws through OpenGL into an offscreen framebuffer and reads the pixels back. Skips when no GL 3.3
// context can be made (SDL's offscreen driver with Mesa gives one without a display).
#include "engine/render/gl_draw2d.hpp"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/widgets.hpp"

#include "tests/support/driver_leaks.hpp"
#include "tests/support/engine_guards.hpp"

namespace kb {
namespace {

constexpr int kW = 320, kH = 80;

class GlDraw2DTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window_ = SDL_CreateWindow("ui", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) GTEST_SKIP() << "no window: " << SDL_GetError();
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) GTEST_SKIP() << "no GL 3.3 context: " << SDL_GetError();
        // Our own framebuffer, so the result does not depend on the window system's.
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kW, kH);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        draw_ = std::make_unique<GlDraw2D>();
    }
    void TearDown() override {
        draw_.reset();  // while the context is current
        if (context_) {
            glDeleteFramebuffers(1, &fbo_);
            glDeleteRenderbuffers(1, &colour_);
            SDL_GL_DeleteContext(context_);
        }
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void clear() {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // RGBA of the pixel at (x, y), y from the top as the UI counts it.
    std::vector<std::uint8_t> pixels() {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(kW) * kH * 4);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
    static const std::uint8_t* at(const std::vector<std::uint8_t>& px, int x, int y) {
        return &px[(static_cast<std::size_t>(kH - 1 - y) * kW + x) * 4];
    }

    test::QuietLog quietLog_;
    test::LeakCheckOff leakCheckOff_;  // until the context has gone
    test::EnvVar videoDriver_{"SDL_VIDEODRIVER", "offscreen", false};
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    GLuint fbo_ = 0, colour_ = 0;
    std::unique_ptr<GlDraw2D> draw_;
};

TEST_F(GlDraw2DTest, RectanglesLandWhereTheUiPutsThemAndBlend) {
    clear();
    draw_->begin({kW, kH});
    draw_->rect({0, 0, 40, 10}, {1, 0, 0, 1});        // top-left corner
    draw_->rect({280, 60, 40, 20}, {0, 0, 1, 0.5f});  // bottom-right, half see-through
    draw_->end();
    const auto px = pixels();
    const std::uint8_t* top = at(px, 5, 5);
    EXPECT_EQ((std::vector<int>{top[0], top[1], top[2]}), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(at(px, 5, 15)[0], 0) << "below the red rectangle";
    EXPECT_NEAR(at(px, 300, 70)[2], 128, 2);
    EXPECT_EQ(at(px, 300, 50)[2], 0);
}

TEST_F(GlDraw2DTest, TextIsDrawnWithinItsMeasuredWidthAndAligned) {
    ASSERT_TRUE(draw_->fontLoaded());
    const std::string text = "Kerbside Zoë";
    const float size = 32;
    const float width = draw_->measureText(text, size).x;
    ASSERT_GT(width, 100);
    ASSERT_LT(width, kW);
    struct Case {
        TextAlign align;
        float left;  // where the measured line starts
    };
    const Case cases[] = {
        {TextAlign::Left, 0}, {TextAlign::Center, (kW - width) / 2}, {TextAlign::Right, kW - width}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        clear();
        draw_->begin({kW, kH});
        draw_->text({0, 0, kW, kH}, text, size, {1, 1, 1, 1}, c.align);
        draw_->end();
        EXPECT_EQ(draw_->drawCalls(), 1) << "one batch for one line";
        const auto px = pixels();
        int lit = 0, minX = kW, maxX = -1, minY = kH, maxY = -1;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                if (at(px, x, y)[0] < 128) continue;
                ++lit;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
        EXPECT_GT(lit, 200) << "the glyphs cover some pixels";
        // Ink sits inside the advance box, give or take a glyph's side bearing.
        EXPECT_NEAR(minX, c.left, 4);
        EXPECT_NEAR(maxX, c.left + width, 4);
        // Vertically centred: the ink is within the middle of the rectangle.
        EXPECT_GT(minY, kH / 2 - size / 2 - 2);
        EXPECT_LT(maxY, kH / 2 + size / 2 + 2);
    }
}

TEST_F(GlDraw2DTest, ATurnedWidgetOfTheUiIsDrawnTurned) {
    // A tall thin bar at the centre of the window, as the UI lays it out, then turned a quarter:
    // it now covers pixels left and right of the centre and leaves those above and below.
    registerUiTypes();
    World w;
    w.addComponent<UiRect>(w.createObject("Canvas"));
    Object* bar = w.createObject("Bar", w.find("Canvas"));
    auto* r = w.addComponent<UiRect>(bar);
    const float s = UiSystem::scale({kW, kH});
    r->setAnchors({0.5f, 0.5f, 0.5f, 0.5f});
    r->setOffsets(glm::vec4(-4, -30, 4, 30) / s);  // 8 x 60 window pixels
    w.addComponent<Image>(bar);
    UiSystem& ui = w.system<UiSystem>();
    auto lit = [&](const std::vector<std::uint8_t>& px, int x, int y) { return at(px, x, y)[0] > 128; };

    struct Case {
        float degrees;
        bool above, below, left, right;
    };
    const Case cases[] = {
        {0, true, true, false, false}, {90, false, false, true, true}, {45, false, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        bar->setLocalRotation(glm::angleAxis(glm::radians(c.degrees), glm::vec3(0, 0, 1)));
        clear();
        draw_->begin({kW, kH});
        ui.draw(*draw_);
        draw_->end();
        const auto px = pixels();
        EXPECT_TRUE(lit(px, kW / 2, kH / 2)) << "the centre stays covered";
        EXPECT_EQ(lit(px, kW / 2, kH / 2 - 25), c.above);
        EXPECT_EQ(lit(px, kW / 2, kH / 2 + 25), c.below);
        EXPECT_EQ(lit(px, kW / 2 - 25, kH / 2), c.left);
        EXPECT_EQ(lit(px, kW / 2 + 25, kH / 2), c.right);
    }
}

}  // namespace
}  // namespace kb
