#pragma once
// What the SDK stand-ins' tests share: a fresh world stepping a fixed 0.1 s a frame (a latency of
// 0.5 s is five frames), and the same world drawn into an offscreen window to read its pixels.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/core/world.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/gl_draw2d.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/ui_system.hpp"
#include "tests/support/engine_guards.hpp"

namespace kb::test {

struct SteppedWorld {
    SteppedWorld() {
        w.clock().setFixedFrameStep(0.1);
        Log::clear();
    }
    // Frames with whatever the backend reports for each.
    void frames(int n, const std::function<void()>& events = {}) {
        for (int i = 0; i < n; ++i) {
            Input::beginFrame();
            if (events) events();
            w.frame(0);
        }
    }
    void seconds(double s) { frames(static_cast<int>(std::lround(s / 0.1))); }

    QuietLog quiet;
    InputGuard input;
    World w;
};

// The world's UI, overlays included, drawn by the renderer into the current GL context.
// KERBSIDE_SHOT_DIR=folder makes shot() write the view there as a PNG, to look at.
struct DrawnUi {
    explicit DrawnUi(World& world)
        : renderer(world.system<RenderSystem>()), draw(KERBSIDE_SOURCE_DIR "/assets") {
        renderer.setUiPass([this, &world](glm::ivec2 size) {
            draw.begin(size);
            world.system<UiSystem>().draw(draw);
            draw.end();
        });
    }
    glm::vec3 pixel(int x, int y) {
        glm::ivec2 size;
        const auto px = renderer.capture(size);
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) + x) * 4;
        return glm::vec3(px[i], px[i + 1], px[i + 2]) / 255.0f;
    }
    void shot(const char* name) {
        if (const char* dir = std::getenv("KERBSIDE_SHOT_DIR")) {
            std::string error;
            if (!renderer.screenshot(std::filesystem::path(dir) / name, error)) ADD_FAILURE() << error;
        }
    }

    RenderSystem& renderer;
    GlDraw2D draw;
};

}  // namespace kb::test
