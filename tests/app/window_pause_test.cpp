// A minimised window holds the game: no frame runs and no game time passes until it comes back, and
// the scripts hear of the pause and of the return.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "app/game_app.hpp"
#include "engine/platform/log.hpp"
#include "tests/support/offscreen_game.hpp"

namespace kb::app {
namespace {

class WindowPause : public test::OffscreenGameTest {
protected:
    static void push(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(id);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app_->frame();
    }
};

TEST_F(WindowPause, AMinimisedWindowHoldsTheGameUntilItIsBack) {
    World& w = app_->world();
    frames(10);
    const auto frame = w.clock().frame();
    const double time = w.clock().now();

    push(SDL_WINDOWEVENT_MINIMIZED);
    frames(30);
    EXPECT_TRUE(w.applicationPaused());
    EXPECT_EQ(w.clock().frame(), frame) << "frames ran while minimised";
    EXPECT_EQ(w.clock().now(), time);

    push(SDL_WINDOWEVENT_RESTORED);
    frames(3);
    EXPECT_FALSE(w.applicationPaused());
    EXPECT_EQ(w.clock().frame(), frame + 3);
    EXPECT_NEAR(w.clock().now(), time + 3.0 / 60, 1e-6) << "the time away was made up for";
}

}  // namespace
}  // namespace kb::app
